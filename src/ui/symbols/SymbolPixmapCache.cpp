#include "ui/symbols/SymbolPixmapCache.h"

#include <QCache>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvelo {

namespace {

// The rasteriser places edges to 1/64 of a pixel: looks are told apart to that step.
constexpr int kSubpixels = 64;
// Larger symbols are few on a screen and cost a lot to keep.
constexpr double kLargestCachedSide = 128;
constexpr qsizetype kCacheBytes = 4 * 1024 * 1024;

struct SymbolLook {
    SymbolDrawer draw = nullptr;
    int side = 0;                  // device pixels, in subpixels
    int offsetX = 0, offsetY = 0;  // the square's place within its first pixel, in subpixels
    quint64 color = 0;             // QRgba64

    bool operator==(const SymbolLook&) const = default;
};

size_t qHash(const SymbolLook& look, size_t seed = 0) {
    return qHashMulti(seed, reinterpret_cast<quintptr>(look.draw), look.side, look.offsetX, look.offsetY, look.color);
}

QCache<SymbolLook, QImage>& cache() {
    static QCache<SymbolLook, QImage> looks(kCacheBytes);
    return looks;
}

// Room around the square: a pen's half width reaches past its edge.
int marginFor(int side) { return side / (8 * kSubpixels) + 2; }

QImage drawLook(const SymbolLook& look) {
    const int margin = marginFor(look.side);
    const int extent = (std::max(look.offsetX, look.offsetY) + look.side + kSubpixels - 1) / kSubpixels + 2 * margin;
    QImage image(extent, extent, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const double side = double(look.side) / kSubpixels;
    drawSymbolPaths(
        painter, look.draw,
        QRectF(margin + double(look.offsetX) / kSubpixels, margin + double(look.offsetY) / kSubpixels, side, side),
        QColor::fromRgba64(QRgba64::fromRgba64(look.color)));
    return image;
}

// Splits a device coordinate into its whole pixel and the subpixels past it.
std::pair<int, int> onGrid(double coordinate) {
    const double subpixels = std::round(coordinate * kSubpixels);
    const double whole = std::floor(subpixels / kSubpixels);
    return {int(whole), int(subpixels - whole * kSubpixels)};
}

}  // namespace

bool paintCachedSymbol(QPainter& painter, SymbolDrawer draw, const QRectF& square, const QColor& color) {
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) return false;
    if (painter.opacity() < 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver) return false;
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != toDevice.m22() || toDevice.m11() <= 0) return false;
    const QRectF onDevice = toDevice.mapRect(square);
    if (onDevice.width() <= 0 || onDevice.width() > kLargestCachedSide) return false;
    // Pixels are copied one to one: the painter's own transform is undone down to the device's.
    bool invertible = false;
    const QTransform deviceToWorld = (painter.worldTransform().inverted() * toDevice).inverted(&invertible);
    if (!invertible) return false;

    const auto [wholeX, offsetX] = onGrid(onDevice.left());
    const auto [wholeY, offsetY] = onGrid(onDevice.top());
    const SymbolLook look{draw, int(std::lround(onDevice.width() * kSubpixels)), offsetX, offsetY, color.rgba64()};
    const QImage* image = cache().object(look);
    if (image == nullptr) {
        auto* drawn = new QImage(drawLook(look));
        const qsizetype bytes = drawn->sizeInBytes();
        image = drawn;
        // Refused (and freed) only when larger than the whole cache.
        if (!cache().insert(look, drawn, bytes)) return false;
    }

    painter.save();
    painter.setWorldTransform(deviceToWorld);
    const int margin = marginFor(look.side);
    painter.drawImage(QPoint(wholeX - margin, wholeY - margin), *image);
    painter.restore();
    return true;
}

}  // namespace orvelo
