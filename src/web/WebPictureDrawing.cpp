#include "web/WebPictureDrawing.h"

#include <QColorSpace>
#include <QPainter>
#include <QtGlobal>

#include "web/WebFrameGeometry.h"

namespace orvelo::WebPictureDrawing {

// Premultiplied ARGB words lie in memory as B, G, R, A only on a little-endian machine.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA pictures are drawn as ARGB32 words");

bool draw(const QImage& image, orvelo_pixel_buffer* picture) {
    if (pixel_buffer_get_pixel_format(picture) != PIXEL_FORMAT_BGRA) return false;
    uint8_t* const base = pixel_buffer_get_base_address(picture);
    const QSize raster(pixel_buffer_get_width(picture), pixel_buffer_get_height(picture));
    const auto placement = WebFrameGeometry::placement(image.size(), raster);
    if (base == nullptr || !placement) return false;

    // The engine's pictures are sRGB; a snapshot tagged otherwise is matched to it first.
    const QColorSpace sRgb(QColorSpace::SRgb);
    const bool foreign = image.colorSpace().isValid() && image.colorSpace() != sRgb;
    const QImage source = foreign ? image.convertedToColorSpace(sRgb) : image;

    QImage target(base, raster.width(), raster.height(), qsizetype(pixel_buffer_get_bytes_per_row(picture)),
                  QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (placement->blackBars) painter.fillRect(target.rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          placement->interpolation == WebFrameGeometry::Interpolation::Medium);
    painter.drawImage(placement->drawn, source);
    return true;
}

}  // namespace orvelo::WebPictureDrawing
