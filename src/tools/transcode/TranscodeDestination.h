#pragma once

// Where a converted movie is written: beside its source, named after it with "_ProRes", the
// rate tag when the rate changes, and " 2", " 3", … while a name is taken. The file is made
// by this process alone (exclusively, never through a symbolic link), so no existing file is
// ever written over, and only the file made here is ever deleted again. Any thread.
//
// Where the folder can hold a file without a name, the movie has none until it is kept: a run
// that ends any other way, by the program being killed too, leaves nothing behind. Elsewhere
// (some network shares) it is made under its name at once and deleted again when discarded.

#include <QString>

#include <sys/types.h>

#include <optional>
#include <variant>

namespace orvelo {

// The `number`th name for a movie of `sourcePath` (1 is the plain name): Show/Intro.mp4 with
// the tag "2997" gives Show/Intro_ProRes_2997.mov, then Show/Intro_ProRes_2997 2.mov.
QString transcodeDestinationCandidate(const QString& sourcePath, const QString& rateTag, int number);

// A new, empty file made for one movie, open for reading and writing; closed with the value.
// Closed without being kept, an unnamed file is gone and a named one stays.
class ReservedDestination {
public:
    // An unnamed file: `fd` opened with O_TMPFILE in the source's folder.
    ReservedDestination(QString sourcePath, QString rateTag, int fd);
    // A file already made under `path`.
    ReservedDestination(QString path, int fd, dev_t device, ino_t inode);
    ~ReservedDestination();
    ReservedDestination(ReservedDestination&& other) noexcept;
    ReservedDestination& operator=(ReservedDestination&&) = delete;
    ReservedDestination(const ReservedDestination&) = delete;
    ReservedDestination& operator=(const ReservedDestination&) = delete;

    // The movie's name; empty while an unnamed file is not yet kept.
    const QString& path() const { return path_; }
    int fd() const { return fd_; }
    // Closes the finished movie, keeping it; an unnamed one first takes the first free name.
    // The failure's text when no name could be given; the unnamed file is then gone.
    std::optional<QString> keep();
    // Closes the file and deletes it, but only while the path still names the file made
    // here; whatever has taken its place since is left alone. A failure is ignored.
    void discard();

private:
    void close();

    QString sourcePath_;
    QString rateTag_;
    QString path_;
    int fd_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Makes the movie's file, unnamed where the folder allows it, else under the first free
// candidate name. The failure's text when none can be made (the folder cannot be written, …).
std::variant<ReservedDestination, QString> reserveTranscodeDestination(const QString& sourcePath,
                                                                       const QString& rateTag);

}  // namespace orvelo
