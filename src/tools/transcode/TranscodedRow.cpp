/*
 * Copies the whole old row first, so any field not overwritten afterwards carries over, then
 * replaces its identity and file details. Marks are rescaled last, from the old and new frame
 * rates.
 */
#include "tools/transcode/TranscodedRow.h"

#include <QFileInfo>
#include <QUrl>

#include <cmath>

namespace orvelo {

namespace {

// Frames a second closer than this are one rate: a probe may read 25.005 for 25.
constexpr double kSameRate = 0.01;

// Rounds to the nearest frame, halves away from zero.
std::int64_t scaled(std::int64_t frame, double factor) { return std::llround(double(frame) * factor); }

}  // namespace

PlaylistItem transcodedRow(const PlaylistItem& old, const QString& newPath, const VideoFileInfo& info) {
    PlaylistItem row = old;
    row.id = QUuid::createUuid();
    row.url = QUrl::fromLocalFile(newPath);
    const QFileInfo newFile(newPath);
    row.filename = newFile.fileName();
    row.fileInfo = info;
    row.fileInfoVersion = info.fileInfoVersion;
    const QString oldBaseName = QFileInfo(old.filePath()).completeBaseName();
    // A display name equal to the old file name, with or without its extension, counts as not set
    // by the operator.
    if (old.displayName == old.filename || old.displayName == oldBaseName) row.displayName = newFile.completeBaseName();

    const double from = old.fileInfo.frameRate;
    const double to = info.frameRate;
    // An unknown rate (zero) leaves the marks alone and is never divided by. From 25 to 50 the
    // factor is 2, so frame 100 becomes 200.
    if (from > 0 && to > 0 && std::abs(to - from) > kSameRate) {
        const double factor = to / from;
        if (row.inFrame) row.inFrame = scaled(*row.inFrame, factor);
        if (row.outFrame) row.outFrame = scaled(*row.outFrame, factor);
        for (TimecodeBookmark& bookmark : row.bookmarks) bookmark.frame = scaled(bookmark.frame, factor);
    }
    return row;
}

}  // namespace orvelo
