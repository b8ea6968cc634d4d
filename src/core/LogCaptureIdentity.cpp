// The identity line at the head of every log file: enough to tell, from the file alone,
// which build ran on which machine and system, for whom, and since when.

#include "core/LogCapture.h"

#include <QFile>
#include <QStringList>

#include <cstring>
#include <ctime>
#include <string>

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace orvelo {
namespace {

// A field holds one line of its own: control characters from a file or a name would break
// the line or forge another.
QString oneLine(QString text) {
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control) c = u' ';
    return text.trimmed();
}

QString fileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // A device-tree string ends in its zero byte.
    QByteArray bytes = file.read(4096);
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0) bytes.truncate(zero);
    return oneLine(QString::fromUtf8(bytes));
}

QString underRoot(const QString& root, const char* path) {
    QString joined = root;
    if (!joined.endsWith(u'/')) joined += u'/';
    return joined + QLatin1String(path);
}

QString hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return QStringLiteral("?");
    return oneLine(QString::fromLocal8Bit(name));
}

QString userName() {
    passwd entry{};
    passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return oneLine(QString::fromLocal8Bit(found->pw_name));
    return QStringLiteral("?");
}

// The maker and product from the firmware's DMI table; a board without one (most arm
// machines) names itself in its device tree. Empty when neither says.
QString machineModel(const QString& root) {
    QStringList parts;
    for (const char* field : {"sys/class/dmi/id/sys_vendor", "sys/class/dmi/id/product_name"})
        if (QString text = fileText(underRoot(root, field)); !text.isEmpty()) parts << text;
    if (!parts.isEmpty()) return parts.join(u' ');
    return fileText(underRoot(root, "sys/firmware/devicetree/base/model"));
}

QString osReleaseName(const QString& root) {
    for (const char* path : {"etc/os-release", "usr/lib/os-release"}) {
        QFile file(underRoot(root, path));
        if (!file.open(QIODevice::ReadOnly)) continue;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (!line.startsWith(QLatin1String("PRETTY_NAME="))) continue;
            QString value = line.mid(int(std::strlen("PRETTY_NAME=")));
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            return oneLine(value);
        }
    }
    return {};
}

// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 x86_64".
QString systemVersion(const QString& root) {
    QStringList parts;
    if (QString name = osReleaseName(root); !name.isEmpty()) parts << name;
    utsname kernel{};
    if (::uname(&kernel) == 0)
        parts << oneLine(QStringLiteral("%1 %2 %3")
                             .arg(QString::fromLocal8Bit(kernel.sysname), QString::fromLocal8Bit(kernel.release),
                                  QString::fromLocal8Bit(kernel.machine)));
    return parts.join(QStringLiteral(", "));
}

long long uptimeSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec;
}

}  // namespace

QString LogCapture::identityLine(const LogIdentity& identity) {
    const QString build = identity.build.isEmpty() ? QStringLiteral("?") : oneLine(identity.build);
    // Joined, not formatted: a field may hold a "%1" of its own.
    return QStringLiteral("[LOG-ID] ORVELO build ") + build + QStringLiteral(" | computer ") + hostName() +
           QStringLiteral(" | user ") + userName() + QStringLiteral(" | model ") + machineModel(identity.systemRoot) +
           QStringLiteral(" | ") + systemVersion(identity.systemRoot) + QStringLiteral(" | up ") +
           QString::number(uptimeSeconds()) + QStringLiteral(" s | pid ") + QString::number(qint64(::getpid())) + u'\n';
}

}  // namespace orvelo
