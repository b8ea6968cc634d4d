#include "player/PreviewImage.h"

#include "player/EnginePicture.h"
#include "player/PreviewBgraRows.h"
#include "player/PreviewBoxFilter.h"
#include "player/PreviewV210Rows.h"

namespace orvelo {

bool isDirectPreviewFormat(uint32_t pixelFormat) {
    return pixelFormat == kPixelFormatV210 || pixelFormat == kPixelFormatBGRA;
}

QImage renderPreviewImage(const EnginePicture& picture, QSize pixelSize, const PreviewBands& bands) {
    if (!isDirectPreviewFormat(picture.pixelFormat())) return {};
    if (picture.width() < 1 || picture.height() < 1) return {};
    if (pixelSize.width() < 1 || pixelSize.height() < 1) return {};

    PreviewParams params = fitPreview(picture.width(), picture.height(), pixelSize.width(), pixelSize.height());
    QImage image(pixelSize, QImage::Format_RGB32);
    if (image.isNull()) return {};

    if (picture.pixelFormat() == kPixelFormatV210) {
        if (!PreviewV210Rows::rowsHoldWidth(picture)) return {};
        // Only an explicit BT.601 tag selects that matrix; untagged video is treated as HD.
        params.matrix601 = picture.attachments().yCbCrMatrix == YCbCrMatrix::ItuR601 ? 1 : 0;
        PreviewV210Rows rows(params.matrix601 != 0);
        drawBoxFiltered(picture, rows, params, image, bands);
    } else {
        if (!PreviewBgraRows::rowsHoldWidth(picture)) return {};
        PreviewBgraRows rows;
        drawBoxFiltered(picture, rows, params, image, bands);
    }
    return image;
}

}  // namespace orvelo
