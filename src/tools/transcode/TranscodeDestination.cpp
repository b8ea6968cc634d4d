/*
 * Creates the output file for a conversion and either leaves it on disk or removes it.
 * reserveTranscodeDestination() hands back an open descriptor in one of two states, told apart by
 * path_: empty means the file has no name yet, set means it was made under that name. The caller
 * ends with keep() or discard(), and both close the descriptor. Failure texts are built from
 * errno, which has to be read before another call can change it.
 */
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
constexpr mode_t kMovieMode = 0644;

QString noFreeName(const QString& sourcePath) {
    return QStringLiteral("no free name for the movie beside %1").arg(sourcePath);
}

QString cannotMake(const QString& name) {
    // Both values go in with one arg() call, so a percent sign and digit in the file name are not
    // taken for a placeholder.
    return QStringLiteral("cannot create %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

QString transcodeDestinationCandidate(const QString& sourcePath, const QString& rateTag, int number) {
    const QFileInfo source(sourcePath);
    // Cuts at the last dot only: Show/a.b.mp4 gives a.b_ProRes.
    QString name = source.completeBaseName() + QStringLiteral("_ProRes");
    if (!rateTag.isEmpty()) name += QLatin1Char('_') + rateTag;
    if (number > 1) name += QLatin1Char(' ') + QString::number(number);
    return source.path() + QLatin1Char('/') + name + QStringLiteral(".mov");
}

ReservedDestination::ReservedDestination(QString sourcePath, QString rateTag, int fd)
    : sourcePath_(std::move(sourcePath)), rateTag_(std::move(rateTag)), fd_(fd) {}

ReservedDestination::ReservedDestination(QString path, int fd, dev_t device, ino_t inode)
    : path_(std::move(path)), fd_(fd), device_(device), inode_(inode) {}

ReservedDestination::ReservedDestination(ReservedDestination&& other) noexcept
    : sourcePath_(std::move(other.sourcePath_)), rateTag_(std::move(other.rateTag_)), path_(std::move(other.path_)),
      fd_(other.fd_), device_(other.device_), inode_(other.inode_) {
    // Leaves the moved-from value nothing to close; otherwise its destructor would close the
    // descriptor now owned here.
    other.fd_ = -1;
}

ReservedDestination::~ReservedDestination() { close(); }

void ReservedDestination::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::optional<QString> ReservedDestination::keep() {
    std::optional<QString> failure;
    if (path_.isEmpty() && fd_ >= 0) {
        QString name;
        const auto candidate = [this](int number) {
            return transcodeDestinationCandidate(sourcePath_, rateTag_, number);
        };
        // Naming must come before close(): a file without a name disappears with its last
        // descriptor.
        if (nameFirstFreeFile(fd_, candidate, kMaxCandidates, &name))
            path_ = name;
        else
            failure = errno == EEXIST ? noFreeName(sourcePath_) : cannotMake(name);
    }
    close();
    return failure;
}

void ReservedDestination::discard() {
    close();
    if (path_.isEmpty()) return;
    const QByteArray path = QFile::encodeName(path_);
    struct stat now {};
    // Device and inode together identify a file, and lstat() looks at a symbolic link itself, not
    // its target, so a link put at the path does not match.
    if (::lstat(path.constData(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_)
        ::unlink(path.constData());
}

std::variant<ReservedDestination, QString> reserveTranscodeDestination(const QString& sourcePath,
                                                                       const QString& rateTag) {
    const QByteArray folder = QFile::encodeName(QFileInfo(sourcePath).path());
    // O_EXCL is left out because with O_TMPFILE it would forbid giving the file a name later.
    const int unnamed = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, kMovieMode);
    if (unnamed >= 0) return ReservedDestination(sourcePath, rateTag, unnamed);

    // The folder cannot hold an unnamed file (or cannot be written, which the named file
    // then says in its own words).
    QString name;
    const int fd =
        createFirstFreeFile([&](int number) { return transcodeDestinationCandidate(sourcePath, rateTag, number); },
                            O_RDWR, kMovieMode, kMaxCandidates, &name);
    if (fd < 0) return errno == EEXIST ? noFreeName(sourcePath) : cannotMake(name);
    // Taken from the descriptor, not the path, so the numbers belong to the file just made even if
    // the name has since been reused.
    struct stat made {};
    ::fstat(fd, &made);
    return ReservedDestination(name, fd, made.st_dev, made.st_ino);
}

}  // namespace orvelo
