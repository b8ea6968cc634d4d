#include "tools/transcode/TranscodeDestination.h"

#include "core/ExclusiveFile.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvelo {

namespace {

// More candidates than any folder holds by accident; past them something is wrong.
constexpr int kMaxCandidates = 10000;

}  // namespace

QString transcodeDestinationCandidate(const QString& sourcePath, const QString& rateTag, int number) {
    const QFileInfo source(sourcePath);
    QString name = source.completeBaseName() + QStringLiteral("_ProRes");
    if (!rateTag.isEmpty()) name += QLatin1Char('_') + rateTag;
    if (number > 1) name += QLatin1Char(' ') + QString::number(number);
    return source.path() + QLatin1Char('/') + name + QStringLiteral(".mov");
}

ReservedDestination::ReservedDestination(QString path, int fd, dev_t device, ino_t inode)
    : path_(std::move(path)), fd_(fd), device_(device), inode_(inode) {}

ReservedDestination::ReservedDestination(ReservedDestination&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), device_(other.device_), inode_(other.inode_) {
    other.fd_ = -1;
}

ReservedDestination::~ReservedDestination() { close(); }

void ReservedDestination::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ReservedDestination::discard() {
    close();
    const QByteArray path = QFile::encodeName(path_);
    struct stat now {};
    if (::lstat(path.constData(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_)
        ::unlink(path.constData());
}

std::variant<ReservedDestination, QString> reserveTranscodeDestination(const QString& sourcePath,
                                                                       const QString& rateTag) {
    QString name;
    const int fd =
        createFirstFreeFile([&](int number) { return transcodeDestinationCandidate(sourcePath, rateTag, number); },
                            O_RDWR, 0644, kMaxCandidates, &name);
    if (fd < 0) {
        if (errno == EEXIST) return QStringLiteral("no free name for the movie beside %1").arg(sourcePath);
        return QStringLiteral("cannot create %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat made {};
    ::fstat(fd, &made);
    return ReservedDestination(name, fd, made.st_dev, made.st_ino);
}

}  // namespace orvelo
