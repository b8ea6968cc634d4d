#include "player/ClipFrameGrab.h"

#include "player/EnginePicture.h"

namespace orvelo {

QImage grabClipFrame(const QString& path, double seconds, QSize maxSize) {
    const EnginePicture picture =
        EnginePicture::adopt(player_grab_frame(path.toUtf8().constData(), seconds, maxSize.width(), maxSize.height()));
    if (!picture || picture.pixelFormat() != kPixelFormatBGRA) return {};
    // B, G, R, A bytes are Qt's ARGB32 on a little-endian machine; copied out of the engine's picture.
    return QImage(picture.data(), picture.width(), picture.height(), qsizetype(picture.bytesPerRow()),
                  QImage::Format_ARGB32)
        .copy();
}

}  // namespace orvelo
