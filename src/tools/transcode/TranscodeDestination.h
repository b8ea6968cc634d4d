#pragma once

// Where a converted movie is written: beside its source, named after it with "_ProRes", the
// rate tag when the rate changes, and " 2", " 3", … while a name is taken. The file is made
// by this process alone (exclusively, never through a symbolic link), so no existing file is
// ever written over, and only the file made here is ever deleted again. Any thread.

#include <QString>

#include <sys/types.h>

#include <optional>
#include <variant>

namespace orvelo {

// The `number`th name for a movie of `sourcePath` (1 is the plain name): Show/Intro.mp4 with
// the tag "2997" gives Show/Intro_ProRes_2997.mov, then Show/Intro_ProRes_2997 2.mov.
QString transcodeDestinationCandidate(const QString& sourcePath, const QString& rateTag, int number);

// A new, empty file made for one movie, open for reading and writing; closed with the value.
class ReservedDestination {
public:
    ReservedDestination(QString path, int fd, dev_t device, ino_t inode);
    ~ReservedDestination();
    ReservedDestination(ReservedDestination&& other) noexcept;
    ReservedDestination& operator=(ReservedDestination&&) = delete;
    ReservedDestination(const ReservedDestination&) = delete;
    ReservedDestination& operator=(const ReservedDestination&) = delete;

    const QString& path() const { return path_; }
    int fd() const { return fd_; }
    // Closes the file, keeping it.
    void close();
    // Closes the file and deletes it, but only while the path still names the file made
    // here; whatever has taken its place since is left alone. A failure is ignored.
    void discard();

private:
    QString path_;
    int fd_;
    dev_t device_;
    ino_t inode_;
};

// Makes the first free candidate name. The failure's text when none can be made (the folder
// cannot be written, …).
std::variant<ReservedDestination, QString> reserveTranscodeDestination(const QString& sourcePath,
                                                                       const QString& rateTag);

}  // namespace orvelo
