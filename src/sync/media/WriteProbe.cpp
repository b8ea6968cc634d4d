#include "sync/media/WriteProbe.h"

#include "core/FileDescriptor.h"

#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orvelo::media {
namespace {

constexpr char kProbeByte = 0x54;

QByteArray probeName() {
    const QString hex = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    return QFile::encodeName(QStringLiteral(".orvelo-write-probe-") + hex);
}

bool writeProbeByte(int descriptor) {
    for (;;) {
        const ssize_t written = ::write(descriptor, &kProbeByte, 1);
        if (written == 1) return true;
        if (written < 0 && errno == EINTR) continue;
        return false;
    }
}

}  // namespace

bool isWritableFolder(const QString& folder) {
    // The folder itself may be reached through a link (a mount point's alias); the probe may not.
    const FileDescriptor directory(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.isOpen()) return false;
    const QByteArray name = probeName();
    FileDescriptor probe(
        ::openat(directory.get(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!probe.isOpen()) return false;
    bool written = writeProbeByte(probe.get());
    // A stale network share may report the failed write only when the file is closed.
    written = probe.close() && written;
    ::unlinkat(directory.get(), name.constData(), 0);
    return written;
}

}  // namespace orvelo::media
