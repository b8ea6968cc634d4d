#pragma once

// Finding files on this machine by name, for the Backup's search for its show folder. The
// default is a bounded walk of the places media lives (home, /media, /mnt, /srv): it follows
// no symbolic link and stops at its depth, entry and time caps, so a huge or looping tree
// never holds up the media work.

#include <QString>
#include <QStringList>

#include <chrono>

namespace orvelo::media {

class FileNameSearch {
public:
    virtual ~FileNameSearch() = default;
    // Absolute paths of regular files named exactly `fileName`, in the order found. Blocking.
    virtual QStringList paths(const QString& fileName) const = 0;
};

class BoundedFileNameSearch final : public FileNameSearch {
public:
    // The caps, in one place.
    struct Limits {
        int maxDepth = 8;
        qint64 maxEntries = 200000;
        std::chrono::milliseconds maxTime{5000};
    };

    // This user's home, /media, /mnt and /srv, those that exist.
    static QStringList defaultRoots();

    // Two constructors rather than a default `Limits` argument, which the compiler cannot
    // build before this class is complete.
    explicit BoundedFileNameSearch(QStringList roots = defaultRoots());
    BoundedFileNameSearch(QStringList roots, Limits limits);
    QStringList paths(const QString& fileName) const override;

private:
    QStringList roots_;
    Limits limits_;
};

}  // namespace orvelo::media
