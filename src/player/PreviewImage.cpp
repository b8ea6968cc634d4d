#include "player/PreviewImage.h"

#include "player/EnginePicture.h"
#include "player/PreviewBgraRows.h"
#include "player/PreviewBoxFilter.h"
#include "player/PreviewV210Rows.h"

namespace orvelo {

bool isDirectPreviewFormat(uint32_t pixelFormat) {
    return pixelFormat == kPixelFormatV210 || pixelFormat == kPixelFormatBGRA;
}

QImage renderPreviewImage(const PixelBuffer& picture, QSize drawableSize) {
    if (!isDirectPreviewFormat(picture.pixelFormat())) return {};
    if (picture.width() < 1 || picture.height() < 1) return {};
    if (drawableSize.width() < 1 || drawableSize.height() < 1) return {};

    PreviewParams params =
        fitPreview(picture.width(), picture.height(), drawableSize.width(), drawableSize.height());
    QImage image(drawableSize, QImage::Format_RGB32);
    if (image.isNull()) return {};

    if (picture.pixelFormat() == kPixelFormatV210) {
        if (!PreviewV210Rows::rowsHoldWidth(picture)) return {};
        // Only an explicit BT.601 tag selects that matrix; untagged video is treated as HD.
        params.matrix601 = picture.attachments().yCbCrMatrix == YCbCrMatrix::ItuR601 ? 1 : 0;
        PreviewV210Rows rows(params.matrix601 != 0);
        drawBoxFiltered(picture, rows, params, image);
    } else {
        if (!PreviewBgraRows::rowsHoldWidth(picture)) return {};
        PreviewBgraRows rows;
        drawBoxFiltered(picture, rows, params, image);
    }
    return image;
}

}  // namespace orvelo
