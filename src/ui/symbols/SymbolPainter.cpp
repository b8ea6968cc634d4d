/*
 * Finds a symbol's drawing function by name and runs it at the wanted place, size and colour.
 * paintSymbol fits a square into the box and tries the pixmap cache first; if that declines,
 * drawSymbolPaths draws the shapes directly. symbolIcon goes the same way onto a pixmap of its
 * own.
 */
#include "ui/symbols/SymbolPainter.h"

#include "ui/symbols/SymbolPixmapCache.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>

namespace orvelo {

namespace {

constexpr double kPenWidth = 0.08;

// Compares exact UTF-8 bytes, case included. Groups are searched in the order listed and the first
// match wins, so a name repeated in a later group is never reached.
SymbolDrawer findDrawer(QStringView name) {
    const QByteArray utf8 = name.toUtf8();
    const std::string_view wanted(utf8.constData(), static_cast<size_t>(utf8.size()));
    for (const auto group : {transportSymbols(), playlistSymbols(), remoteSymbols(), infoPanelSymbols(),
                             columnSymbols(), audioTransitionSymbols(), settingsSymbols(), driveSymbols()}) {
        const auto found =
            std::find_if(group.begin(), group.end(), [&](const SymbolEntry& entry) { return entry.name == wanted; });
        if (found != group.end()) {
            return found->draw;
        }
    }
    return nullptr;
}

}  // namespace

bool hasSymbol(QStringView name) { return findDrawer(name) != nullptr; }

void drawSymbolPaths(QPainter& painter, SymbolDrawer draw, const QRectF& square, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(square.topLeft());
    // Width serves both axes, so the rectangle must be square. The pen is scaled too: at 50 units
    // its 0.08 becomes 4.
    painter.scale(square.width(), square.width());
    painter.setBrush(color);
    painter.setPen(QPen(color, kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(painter);
    painter.restore();
}

bool paintSymbol(QPainter& painter, QStringView name, const QRectF& box, const QColor& color) {
    const SymbolDrawer draw = findDrawer(name);
    if (draw == nullptr) {
        return false;
    }
    // A box of 40 by 24 gives a side of 24, starting 8 in from the left.
    const double side = std::min(box.width(), box.height());
    const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    if (!paintCachedSymbol(painter, draw, square, color)) {
        drawSymbolPaths(painter, draw, square, color);
    }
    return true;
}

QIcon symbolIcon(QStringView name, const QColor& color, int size) {
    if (!hasSymbol(name)) {
        return {};
    }
    // Twice the pixels at a ratio of 2 keep the coordinates at 0 to size: an icon of 16 has 32 by
    // 32 pixels.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintSymbol(painter, name, QRectF(0, 0, size, size), color);
    painter.end();
    return QIcon(pixmap);
}

}  // namespace orvelo
