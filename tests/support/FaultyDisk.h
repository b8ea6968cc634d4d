#pragma once

// A real disk of a few hundred kilobytes for one test, that works until the test breaks it:
// a tmpfs that fills up or turns read-only, or the same tmpfs seen through a FUSE file system
// whose writes, syncs or closes start failing. It is mounted in the test process's private
// mount namespace; where this machine cannot mount, `error()` says why.

#include "FailingFuseFolder.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace orvelo::test {

enum class DiskFault { none, full, fillsPartWay, readOnly, failingWrites, failingSync, failingClose };

class FaultyDisk {
public:
    explicit FaultyDisk(DiskFault fault, qint64 kilobytes = 512);
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    // Empty when mounted; otherwise why this machine cannot mount the disk.
    const QString& error() const { return error_; }
    QString filePath(const QString& name) const;
    // The names in the disk's root as its users see them, the filler excluded.
    QStringList entries() const;

    // From now on the disk has its fault ("fills part-way" leaves 8 KiB free).
    bool breakDown();
    // Leaves `bytes` (a multiple of the page size) free by writing a filler file.
    bool leaveFree(qint64 bytes);

private:
    QString tmpfsPath() const { return root_.filePath(QStringLiteral("tmpfs")); }
    QString viewPath() const;

    DiskFault fault_;
    QTemporaryDir root_;
    QString error_;
    bool tmpfsMounted_ = false;
    std::unique_ptr<FailingFuseFolder> fuse_;
};

}  // namespace orvelo::test
