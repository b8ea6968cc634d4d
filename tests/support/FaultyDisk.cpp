/*
 * Builds a small tmpfs under a temporary folder and, for faults in writes, syncs or closes, a FUSE
 * view on top of it. viewPath() picks which of the two the test sees, and filePath() and entries()
 * follow it, while the filler and the read-only remount act on the tmpfs itself. The constructor
 * stops at its first error, so error() must be empty before breakDown() is called.
 */
#include "FaultyDisk.h"

#include "PrivateMounts.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <cerrno>

namespace orvelo::test {
namespace {

const QString kFillerName = QStringLiteral(".filler");

bool seenThroughFuse(DiskFault fault) {
    return fault == DiskFault::failingWrites || fault == DiskFault::failingSync || fault == DiskFault::failingClose;
}

FailingFuseFolder::Failing fuseFailure(DiskFault fault) {
    switch (fault) {
    case DiskFault::failingWrites: return FailingFuseFolder::Failing::writes;
    case DiskFault::failingSync: return FailingFuseFolder::Failing::syncs;
    case DiskFault::failingClose: return FailingFuseFolder::Failing::closes;
    default: return FailingFuseFolder::Failing::nothing;
    }
}

}  // namespace

FaultyDisk::FaultyDisk(DiskFault fault, qint64 kilobytes) : fault_(fault) {
    error_ = privateMountsError();
    if (!error_.isEmpty()) return;
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
    if (!QDir(root_.path()).mkdir(QStringLiteral("tmpfs")) ||
        ::mount("tmpfs", QFile::encodeName(tmpfsPath()).constData(), "tmpfs", 0, options.constData()) != 0) {
        error_ = QStringLiteral("mount tmpfs: ") + qt_error_string(errno);
        return;
    }
    tmpfsMounted_ = true;
    if (!seenThroughFuse(fault_)) return;
    QDir(root_.path()).mkdir(QStringLiteral("view"));
    fuse_ = std::make_unique<FailingFuseFolder>(tmpfsPath().toStdString(), viewPath().toStdString());
    if (!fuse_->usable()) error_ = QString::fromStdString(fuse_->whyNotUsable());
}

FaultyDisk::~FaultyDisk() {
    // The view reads through to the tmpfs, so it has to go first. MNT_DETACH then takes the tmpfs
    // away even if a descriptor on it is still open.
    fuse_.reset();
    if (tmpfsMounted_) ::umount2(QFile::encodeName(tmpfsPath()).constData(), MNT_DETACH);
}

QString FaultyDisk::viewPath() const {
    return seenThroughFuse(fault_) ? root_.filePath(QStringLiteral("view")) : tmpfsPath();
}

QString FaultyDisk::filePath(const QString& name) const { return viewPath() + QLatin1Char('/') + name; }

QStringList FaultyDisk::entries() const {
    QStringList names =
        QDir(viewPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(kFillerName);
    return names;
}

bool FaultyDisk::breakDown() {
    switch (fault_) {
    case DiskFault::none: return true;
    case DiskFault::full: return leaveFree(0);
    case DiskFault::fillsPartWay: return leaveFree(8 * 1024);
    // The kernel refuses this with EBUSY while a file on the tmpfs is open for writing, and the
    // result is then false.
    case DiskFault::readOnly:
        return ::mount("tmpfs", QFile::encodeName(tmpfsPath()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) ==
               0;
    default: fuse_->fail(fuseFailure(fault_)); return true;
    }
}

bool FaultyDisk::leaveFree(qint64 bytes) {
    // WriteOnly empties an earlier filler, so a second call measures afresh. With 512 KiB free,
    // the loop writes 524288 bytes and leaveFree(8192) cuts the file to 516096.
    QFile filler(tmpfsPath() + QLatin1Char('/') + kFillerName);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray page(4096, '\0');
    while (filler.write(page) == page.size()) {
    }
    // Full now: give back what the test wants free.
    return filler.resize(filler.size() - bytes);
}

}  // namespace orvelo::test
