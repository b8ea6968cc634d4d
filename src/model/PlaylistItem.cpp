/*
 * Builds playlist rows and derives from them what the playlist needs: names, kind, trimmed range,
 * length and transition colour. A clip row takes its names from its path and its metadata from the
 * caller or from readFileInfo(), which picks the still or the probing route by extension alone.
 * Folders and web pages get made-up metadata and placeholder URLs instead. A new row holds the
 * metadata's version twice, in fileInfo and beside it, and both must be set together.
 */
#include "model/PlaylistItem.h"

#include "model/UuidText.h"

#include <QImageReader>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace orvelo {
namespace {

constexpr double kSyntheticDuration = 10.0;  // seconds a still or a web page lasts

QString lastPathComponent(const QString& path) { return path.section(u'/', -1); }

// Drops the last extension and its dot: "clip.tar.gz" becomes "clip.tar". A name ending in a bare
// dot has no extension and stays whole.
QString withoutExtension(const QString& name) {
    const QString extension = pathExtension(name);
    return extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
}

VideoFileInfo oneFrameInfo(const QString& filename, const QString& format, const QString& container) {
    VideoFileInfo info;
    info.filename = filename;
    info.format = format;
    info.containerFormat = container;
    info.pixelFormat = QStringLiteral("RGB");
    // One frame at rate 1 would last a second, so the ten seconds stand here alone;
    // trimmedDuration() answers them while the row has neither an IN nor an OUT frame.
    info.duration = kSyntheticDuration;
    info.frameRate = 1.0;
    info.totalFrames = 1;
    info.fileInfoVersion = newUuidText();
    return info;
}

}  // namespace

QString pathExtension(const QString& path) {
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at the very start marks a hidden file, not an extension, so ".profile" gives nothing.
    // Cutting the folders off first keeps a dot in a folder's name from counting.
    return dot > 0 ? name.mid(dot + 1) : QString();
}

PlaylistItem::PlaylistItem(const QUrl& fileUrl, std::optional<VideoFileInfo> info) : url(fileUrl) {
    filename = lastPathComponent(filePath());
    displayName = withoutExtension(filename);
    // Metadata handed in spares reading the file here.
    fileInfo = info ? std::move(*info) : readFileInfo(filePath());
    fileInfoVersion = fileInfo.fileInfoVersion;
}

PlaylistItem PlaylistItem::folderNamed(const QString& name) {
    PlaylistItem folder;
    folder.kind = PlaylistItemKind::folder;
    folder.filename = name;
    folder.displayName = name;
    // The placeholder names neither the row nor the folder, so equal names never collide.
    folder.url = QUrl::fromLocalFile(QStringLiteral("/ORVELO-Folder/") + newUuidText());
    folder.fileInfo.filename = name;
    folder.fileInfo.format = QStringLiteral("Folder");
    folder.fileInfo.frameRate = 1.0;
    folder.fileInfo.fileInfoVersion = newUuidText();
    folder.fileInfoVersion = folder.fileInfo.fileInfoVersion;
    return folder;
}

QString PlaylistItem::lowerCaseExtension() const { return pathExtension(filePath()).toLower(); }

// The kind counts as well as the path: a row that is not a clip is no still, whatever its path
// ends in.
bool PlaylistItem::isStillItem() const { return kind == PlaylistItemKind::clip && isStillImagePath(filePath()); }

bool PlaylistItem::isAudioItem() const {
    return kind == PlaylistItemKind::clip && audioFileExtensions().contains(lowerCaseExtension());
}

// The link flag alone is not enough; on a row that is not an audio clip it has no effect.
bool PlaylistItem::isAttachedAudio() const { return audioLinkedToPrev && isAudioItem(); }

// The end is exclusive and lies at least one frame after the start, so a trimmed row is never
// empty. With 100 frames, IN 40 and OUT 30 give 41, and IN 250 is held at 99 and gives 100.
std::int64_t PlaylistItem::effectiveOutFrame() const {
    const std::int64_t total = fileInfo.totalFrames;
    const std::int64_t lowest =
        inFrame ? std::clamp<std::int64_t>(*inFrame, 0, std::max<std::int64_t>(total - 1, 0)) + 1 : 1;
    const std::int64_t end = (outFrame && *outFrame < total) ? *outFrame : total;
    return std::max(lowest, end);
}

double PlaylistItem::trimmedDuration() const {
    const std::int64_t total = fileInfo.totalFrames;
    if (!inFrame && !outFrame) return fileInfo.duration;
    // Without a rate or frames the marks cannot be turned into seconds. The test also keeps the
    // upper bound of the clamp below from going negative.
    if (fileInfo.frameRate <= 0.0 || total < 1) return fileInfo.duration;
    // Must be clamped as in effectiveOutFrame(), or the difference could fall below one frame. IN
    // 25 and OUT 75 at 25 frames a second last 2 seconds.
    const std::int64_t start = inFrame ? std::clamp<std::int64_t>(*inFrame, 0, total - 1) : 0;
    return static_cast<double>(effectiveOutFrame() - start) / fileInfo.frameRate;
}

// Reads hexadecimal digits, either case, after an optional plus sign. Any other character, a
// leading "#" included, makes the whole text read as 0, which is black.
std::uint32_t PlaylistItem::transitionColorRGB() const {
    QStringView digits(transitionColorHex);
    if (digits.startsWith(u'+')) digits = digits.mid(1);
    if (digits.isEmpty()) return 0;
    std::uint32_t value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        std::uint32_t digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return 0;
        // Tested before the digit is added, so the value stays within 24 bits. The value is
        // limited, not the length: "00FF8000" passes, while a seventh digit after "FF8000" gives
        // 0.
        if (value > 0x000FFFFFu) return 0;  // a colour has three bytes; more reads as none
        value = value * 16 + digit;
    }
    return value;
}

// The extension sets are never destroyed: a row file reader that a newer open dropped may
// still be reading them on its own thread while the program exits.
const QSet<QString>& PlaylistItem::stillImageExtensions() {
    // The entries are lower case, so an extension must be lowered before it is looked up.
    static const auto* const extensions = new QSet<QString>{
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("tif"),
        QStringLiteral("tiff"), QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp"),
        QStringLiteral("bmp"),  QStringLiteral("gif"),  QStringLiteral("jp2"),  QStringLiteral("psd")};
    return *extensions;
}

const QSet<QString>& PlaylistItem::audioFileExtensions() {
    static const auto* const extensions =
        new QSet<QString>{QStringLiteral("wav"), QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("mp3"),
                          QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("caf"),  QStringLiteral("flac")};
    return *extensions;
}

bool PlaylistItem::isStillImagePath(const QString& path) {
    return stillImageExtensions().contains(pathExtension(path).toLower());
}

VideoFileInfo PlaylistItem::readFileInfo(const QString& path) {
    return isStillImagePath(path) ? makeStillFileInfo(QUrl::fromLocalFile(path)) : probeMetadata(path);
}

VideoFileInfo PlaylistItem::makeStillFileInfo(const QUrl& url) {
    // Decoded in full because the path is used to open the file: "%20" must become a space again.
    const QString path = url.path(QUrl::FullyDecoded);
    const QString extension = pathExtension(path).toUpper();
    VideoFileInfo info = oneFrameInfo(lastPathComponent(path), QStringLiteral("Still ") + extension, extension);
    // Only the header is read, never the pixels: adding a row must not decode a picture that
    // may be huge. An image whose header gives no size stays 0 × 0. Only a file is read: a
    // pipe's reader would wait for its writer.
    std::error_code error;
    // With the error argument, a path that cannot be examined answers false instead of throwing;
    // the row then keeps its names and has no size.
    if (!std::filesystem::is_regular_file(path.toStdString(), error)) return info;
    // This check comes first because it can also report a problem with the picture; Qt's reader is
    // asked only when it answers nothing.
    if (const std::optional<StillImageHeader> header = checkStillImage(path)) {
        info.width = header->width;
        info.height = header->height;
        info.problem = header->problem;
        return info;
    }
    const QSize size = QImageReader(path).size();
    if (size.isValid()) {
        info.width = size.width();
        info.height = size.height();
    }
    return info;
}

VideoFileInfo PlaylistItem::makeWebFileInfo() {
    return oneFrameInfo(QString(), QStringLiteral("Web Page"), QStringLiteral("WEB"));
}

// The path is made from the row's id, so the same id leads to the same URL; the page's own address
// is not in it.
QUrl PlaylistItem::webRowURL(const QUuid& id) {
    return QUrl::fromLocalFile(QStringLiteral("/ORVELO-Web/") + uuidText(id) + QStringLiteral(".orveloweb"));
}

QString PlaylistItem::webHost(const QString& address) {
    const QUrl parsed(address, QUrl::StrictMode);
    // An address typed without a scheme parses as a bare path with no host, so it is returned as
    // it was typed.
    if (parsed.isValid() && !parsed.host().isEmpty()) return parsed.host();
    return address;
}

}  // namespace orvelo
