/*
 * Checks that a frame can be drawn, works out how it fits the target, then hands the box filter
 * the row decoder for its format. Every refusal comes before the filter runs, and the version
 * returning a new image goes through the same checks.
 */
#include "player/PreviewImage.h"

#include "player/EnginePicture.h"
#include "player/PreviewBgraRows.h"
#include "player/PreviewBoxFilter.h"
#include "player/PreviewV210Rows.h"

namespace orvelo {

bool isDirectPreviewFormat(uint32_t pixelFormat) {
    return pixelFormat == kPixelFormatV210 || pixelFormat == kPixelFormatBGRA;
}

bool drawPreviewImage(const EnginePicture& picture, QImage& target, PreviewBoxFilter& filter,
                      const PreviewBands& bands) {
    if (!isDirectPreviewFormat(picture.pixelFormat())) return false;
    if (picture.width() < 1 || picture.height() < 1) return false;
    if (target.width() < 1 || target.height() < 1 || target.format() != QImage::Format_RGB32) return false;

    PreviewParams params = fitPreview(picture.width(), picture.height(), target.width(), target.height());
    if (picture.pixelFormat() == kPixelFormatV210) {
        // v210 packs six pixels into 16 bytes and a started group counts whole: 1280 pixels take
        // 214 groups, so 3424 bytes. With shorter rows the decoder could start a block beyond the
        // row's end.
        if (!PreviewV210Rows::rowsHoldWidth(picture)) return false;
        // Only an explicit BT.601 tag selects that matrix; untagged video is treated as HD.
        params.matrix601 = picture.attachments().yCbCrMatrix == YCbCrMatrix::ItuR601 ? 1 : 0;
        const PreviewV210Rows rows(params.matrix601 != 0);
        filter.draw(picture, rows, params, target, bands);
    } else {
        if (!PreviewBgraRows::rowsHoldWidth(picture)) return false;
        const PreviewBgraRows rows;
        filter.draw(picture, rows, params, target, bands);
    }
    return true;
}

QImage renderPreviewImage(const EnginePicture& picture, QSize pixelSize, const PreviewBands& bands) {
    if (pixelSize.width() < 1 || pixelSize.height() < 1) return {};
    QImage image(pixelSize, QImage::Format_RGB32);
    PreviewBoxFilter filter;
    // QImage is null when its pixels cannot be allocated.
    if (image.isNull() || !drawPreviewImage(picture, image, filter, bands)) return {};
    return image;
}

}  // namespace orvelo
