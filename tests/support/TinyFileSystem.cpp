/*
 * Mounts a size-limited tmpfs over a temporary folder so that a test can fill it or turn it
 * read-only. The private mount namespace is entered while globals are initialised, and its outcome
 * stays in a string that the constructor checks before it mounts. Filling works through one hidden
 * file, which the listing leaves out.
 */
#include "TinyFileSystem.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <cerrno>

namespace orvelo::test {
namespace {

const QString kFillerName = QStringLiteral(".filler");

bool writeProcFile(const char* path, const QByteArray& text) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush();
}

// Runs before main, while the process has one thread: a user namespace can be entered only then.
QString enterPrivateMounts() {
    // Read before unshare: inside a new user namespace the ids are unmapped and would no longer
    // give the real ones.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const int flags = uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
    if (::unshare(flags) != 0) return QStringLiteral("unshare: ") + qt_error_string(errno);
    // The kernel refuses an unprivileged gid_map until setgroups is denied, so the order matters.
    // For uid 1000 the map reads "0 1000 1": root inside is user 1000 outside.
    if (uid != 0 && !(writeProcFile("/proc/self/setgroups", "deny") &&
                      writeProcFile("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(uid) + " 1") &&
                      writeProcFile("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(gid) + " 1")))
        return QStringLiteral("could not map the user into its namespace");
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("mount --make-rprivate /: ") + qt_error_string(errno);
    return {};
}

const QString kNamespaceError = enterPrivateMounts();

}  // namespace

TinyFileSystem::TinyFileSystem(qint64 kilobytes) {
    if (!kNamespaceError.isEmpty()) {
        error_ = kNamespaceError;
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
    if (::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        error_ = QStringLiteral("mount tmpfs: ") + qt_error_string(errno);
        return;
    }
    mounted_ = true;
}

TinyFileSystem::~TinyFileSystem() {
    // Detaching works even while a file is still open there, and it runs before mountPoint_
    // removes its folder.
    if (mounted_) ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

bool TinyFileSystem::leaveFree(qint64 bytesFree) {
    QFile filler(filePath(kFillerName));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray page(4096, '\0');
    // A short or failed write means no page is left.
    while (filler.write(page) == page.size()) {
    }
    // Full now: give back what the test wants free.
    return filler.resize(filler.size() - bytesFree);
}

bool TinyFileSystem::makeReadOnly() {
    return ::mount("tmpfs", QFile::encodeName(path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

QStringList TinyFileSystem::entries() const {
    QStringList names = QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(kFillerName);
    return names;
}

}  // namespace orvelo::test
