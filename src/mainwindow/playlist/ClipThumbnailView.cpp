#include "mainwindow/playlist/ClipThumbnailView.h"

#include "mainwindow/playlist/RowLayout.h"
#include "ui/symbols/SymbolPainter.h"

#include <QPainter>

namespace orvelo {

namespace {

constexpr QSize kThumbnailSize(160, 90);

}  // namespace

ClipThumbnailView::ClipThumbnailView(const PlaylistItem& item, QWidget* parent)
    : QWidget(parent), symbol_(item.kind == PlaylistItemKind::web ? QStringLiteral("globe") : QStringLiteral("film")) {
    setFixedSize(kThumbnailSize);
}

QSize ClipThumbnailView::sizeHint() const { return kThumbnailSize; }

void ClipThumbnailView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawRoundedRect(rect(), 4, 4);
    const double side = height() * 0.4;
    paintSymbol(painter, symbol_, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                rowcolor::secondary());
}

}  // namespace orvelo
