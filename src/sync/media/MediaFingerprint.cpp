#include "sync/media/MediaFingerprint.h"

#include "sync/crypto/HexText.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>

namespace orvelo::media {
namespace {

constexpr qint64 kNanosecondsPerMillisecond = 1000000;

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

// Closes the descriptor on every path; a failure to close changes nothing read.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(int descriptor) : descriptor_(descriptor) {}
    ~ReadOnlyFile() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

// Up to `count` bytes into `buffer`, read on until the count or the end of the file; the
// number read, or -1 when a read fails.
qint64 readUpTo(int descriptor, char* buffer, qint64 count) {
    qint64 filled = 0;
    while (filled < count) {
        const ssize_t got = ::read(descriptor, buffer + filled, size_t(count - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        filled += got;
    }
    return filled;
}

// The file opened without blocking on whatever it is, kept only when it is a regular file: a
// FIFO or device would wait for a writer or the hardware.
int openRegularFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // A NUL inside the text would name another, shorter path.
    if (name.isEmpty() || name.contains('\0')) return -1;
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return -1;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

QByteArray bigEndian64(quint64 value) {
    QByteArray bytes(8, '\0');
    for (int index = 7; index >= 0; --index) {
        bytes[index] = char(value & 0xff);
        value >>= 8;
    }
    return bytes;
}

}  // namespace

qint64 modificationTimeNs(const QDateTime& time) {
    if (!time.isValid()) return 0;
    const qint64 msecs = time.toMSecsSinceEpoch();
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
    constexpr qint64 kSmallest = std::numeric_limits<qint64>::min();
    if (msecs > kLargest / kNanosecondsPerMillisecond) return kLargest;
    if (msecs < kSmallest / kNanosecondsPerMillisecond) return kSmallest;
    return msecs * kNanosecondsPerMillisecond;
}

std::optional<QString> fingerprint(const QString& path, qint64 size, qint64 mtimeNs) {
    const ReadOnlyFile file(openRegularFile(path));
    if (file.descriptor() < 0) return std::nullopt;
    const DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;

    // Up to two pieces the file is read whole; a larger one by its first and last piece.
    const bool wholeFile = size <= 2 * kFingerprintPieceBytes;
    const qint64 headBytes = wholeFile ? std::max<qint64>(size, 0) : kFingerprintPieceBytes;
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(std::max<qint64>(headBytes, 1)));
    const qint64 head = readUpTo(file.descriptor(), buffer.get(), headBytes);
    if (head < 0 || (head == 0 && size > 0)) return std::nullopt;
    if (EVP_DigestUpdate(context.get(), buffer.get(), size_t(head)) != 1) return std::nullopt;

    if (!wholeFile) {
        // A failed seek leaves the read at the end of the head; a failed read adds nothing.
        ::lseek(file.descriptor(), off_t(size - kFingerprintPieceBytes), SEEK_SET);
        const qint64 tail = readUpTo(file.descriptor(), buffer.get(), kFingerprintPieceBytes);
        if (tail > 0 && EVP_DigestUpdate(context.get(), buffer.get(), size_t(tail)) != 1) return std::nullopt;
    }

    const QByteArray sizeBytes = bigEndian64(quint64(size));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_DigestUpdate(context.get(), sizeBytes.constData(), size_t(sizeBytes.size())) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &digestLength) != 1)
        return std::nullopt;
    return hexString(QByteArrayView(digest, digestLength)) + QLatin1Char(':') + QString::number(mtimeNs);
}

QString contentPart(const QString& fp) {
    for (const QStringView piece : QStringView(fp).split(QLatin1Char(':')))
        if (!piece.isEmpty()) return piece.toString();
    return {};
}

bool matches(const QString& path, qint64 size, const QString& fp) {
    if (path.contains(QChar(0))) return false;
    const QFileInfo file(path);
    if (!file.isFile() || file.size() != size) return false;
    const std::optional<QString> computed = fingerprint(path, size, modificationTimeNs(file.lastModified()));
    return computed && contentPart(*computed) == contentPart(fp);
}

}  // namespace orvelo::media
