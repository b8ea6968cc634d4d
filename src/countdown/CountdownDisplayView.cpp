/*
 * Paints the countdown from one state, chosen at paint time: the preview if the view holds one,
 * otherwise the engine's current state. Changes to either only request a repaint, and paintEvent
 * then lays the lines out again from the view's present size, so no layout is kept between paints.
 */
#include "countdown/CountdownDisplayView.h"

#include "countdown/CountdownEngine.h"
#include "countdown/CountdownLayout.h"
#include "ui/symbols/SymbolPainter.h"

#include <QFontMetricsF>
#include <QPainter>

namespace orvelo {

namespace {

void drawLine(QPainter& painter, const CountdownLine& line) {
    painter.setPen(line.color);
    double x = line.rect.left();
    for (const CountdownTextRun& run : line.runs) {
        painter.setFont(run.font);
        painter.drawText(QPointF(x, line.baseline), run.text);
        // Each run starts where the advance of the one before it ends, measured in that run's own
        // font.
        x += QFontMetricsF(run.font).horizontalAdvance(run.text);
    }
    if (!line.symbol.isEmpty()) paintSymbol(painter, line.symbol, line.symbolRect, line.color);
}

}  // namespace

CountdownDisplayView::CountdownDisplayView(CountdownEngine& engine, std::optional<CountdownState> previewState,
                                           QWidget* parent)
    : QWidget(parent), engine_(engine), previewState_(std::move(previewState)) {
    // Promises Qt that paintEvent covers the whole widget, which its black fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&engine, &CountdownEngine::stateChanged, this, [this] {
        // A preview hides the engine's state, so engine changes need no repaint meanwhile.
        if (!previewState_) update();
    });
}

void CountdownDisplayView::setPreviewState(std::optional<CountdownState> previewState) {
    if (previewState == previewState_) return;
    previewState_ = std::move(previewState);
    update();
}

const CountdownState& CountdownDisplayView::shownState() const {
    return previewState_ ? *previewState_ : engine_.state();
}

void CountdownDisplayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const CountdownLine& line : layoutCountdown(shownState(), size()).lines) drawLine(painter, line);
}

}  // namespace orvelo
