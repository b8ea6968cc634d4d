/*
 * A static initialiser unshares the namespaces, maps the user when not root, then makes the mount
 * tree private; the first step that fails ends the sequence, and its message is what
 * privateMountsError() returns.
 */
#include "PrivateMounts.h"

#include <QFile>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <cerrno>

namespace orvelo::test {
namespace {

bool writeProcFile(const char* path, const QByteArray& text) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush();
}

// Runs before main, while the process has one thread: a user namespace can be entered only then.
QString enterPrivateMounts() {
    // Read before unshare, because inside a new user namespace with no map yet these calls return
    // the overflow ids.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return QStringLiteral("unshare: ") + qt_error_string(errno);
    // The kernel lets an unprivileged process write gid_map only after setgroups is denied. For
    // uid 1000 the map "0 1000 1" makes it root inside.
    if (uid != 0 && !(writeProcFile("/proc/self/setgroups", "deny") &&
                      writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") &&
                      writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")))
        return QStringLiteral("could not map the user into its own namespace");
    // A mount shared with the parent namespace would otherwise pass new mounts on to it.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("mount --make-rprivate /: ") + qt_error_string(errno);
    return {};
}

const QString kPrivateMountsError = enterPrivateMounts();

}  // namespace

const QString& privateMountsError() { return kPrivateMountsError; }

}  // namespace orvelo::test
