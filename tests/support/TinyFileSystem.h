#pragma once

// A real tmpfs of a few kilobytes for one test, to see how stores behave when the disk is
// full or read-only. The test process enters a private mount namespace of its own before
// main (a user namespace too when it does not run as root), so nothing outside it sees the
// mount and a crashed test leaves none behind.

#include <QString>
#include <QTemporaryDir>

namespace orvelo::test {

class TinyFileSystem {
public:
    explicit TinyFileSystem(qint64 kilobytes);
    ~TinyFileSystem();
    TinyFileSystem(const TinyFileSystem&) = delete;
    TinyFileSystem& operator=(const TinyFileSystem&) = delete;

    // Empty when mounted; otherwise why this machine cannot mount one.
    const QString& error() const { return error_; }
    QString path() const { return mountPoint_.path(); }
    QString filePath(const QString& name) const { return mountPoint_.filePath(name); }

    // Leaves `bytesFree` bytes (a multiple of the page size) free by writing a filler file.
    bool leaveFree(qint64 bytesFree);
    bool makeReadOnly();
    // The names in the file system's root, the filler excluded.
    QStringList entries() const;

private:
    QTemporaryDir mountPoint_;
    QString error_;
    bool mounted_ = false;
};

}  // namespace orvelo::test
