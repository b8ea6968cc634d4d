#pragma once

// The symbols the windows draw (transport buttons, row badges, …), keyed by the names the
// design uses ("play.fill", "repeat"). They are our own drawings in a unit square, so they
// scale with the interface and take any colour. Each group of symbols lives in its own file
// and is listed in SymbolPainter.cpp.

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QStringView>

#include <span>
#include <string_view>

class QPainter;

namespace orvelo {

// Draws one symbol into the unit square (0,0)–(1,1). The painter's brush and pen already
// carry the colour; the pen is 0.08 units wide with round caps and joins.
using SymbolDrawer = void (*)(QPainter& painter);

struct SymbolEntry {
    std::string_view name;
    SymbolDrawer draw;
};

// The groups, one file each.
std::span<const SymbolEntry> transportSymbols();
std::span<const SymbolEntry> playlistSymbols();
std::span<const SymbolEntry> remoteSymbols();
std::span<const SymbolEntry> infoPanelSymbols();
std::span<const SymbolEntry> columnSymbols();
std::span<const SymbolEntry> audioTransitionSymbols();
std::span<const SymbolEntry> settingsSymbols();
std::span<const SymbolEntry> driveSymbols();

bool hasSymbol(QStringView name);
// Draws the symbol's paths filling `square` (painter coordinates) in `color`.
void drawSymbolPaths(QPainter& painter, SymbolDrawer draw, const QRectF& square, const QColor& color);
// Draws the symbol centred in the largest square inside box; false when the name is unknown
// (nothing is drawn).
bool paintSymbol(QPainter& painter, QStringView name, const QRectF& box, const QColor& color);
// The symbol as an icon of the given size in device-independent pixels; a null icon when
// the name is unknown.
QIcon symbolIcon(QStringView name, const QColor& color, int size);

}  // namespace orvelo
