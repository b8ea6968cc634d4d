/*
 * Lays out a row of a tinted symbol and a text label; the symbol is drawn once at construction,
 * and later calls change only the text or its colour.
 */
#include "settingsui/WarningLabel.h"

#include "settingsui/SettingsForm.h"
#include "settingsui/UnavailabilityBadge.h"
#include "ui/InterfaceScaling.h"
#include "ui/symbols/SymbolPainter.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orvelo {

namespace {
constexpr int kSymbolSize = 13;
}

WarningLabel::WarningLabel(const QString& symbol, const QString& text, QWidget* parent)
    : QWidget(parent), text_(new QLabel(text, this)) {
    auto* layout = rowLayout(this, 6);
    auto* mark = new QLabel(this);
    mark->setPixmap(symbolIcon(symbol, attentionOrange(), kSymbolSize).pixmap(kSymbolSize, kSymbolSize));
    // Top alignment, here and in the layout, keeps the symbol beside the first line when the text
    // wraps to several.
    mark->setAlignment(Qt::AlignTop);
    // Its texts come from the link and the peer too: shown as they are, never as markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scaledFont(text_, TextStyle::caption);
    layout->addWidget(mark, 0, Qt::AlignTop);
    // Stretch 1 against the symbol's 0 gives the text the spare width.
    layout->addWidget(text_, 1);
}

void WarningLabel::setText(const QString& text) { text_->setText(text); }

QString WarningLabel::text() const { return text_->text(); }

void WarningLabel::setTextColor(const QColor& color) { colourText(*text_, color); }

}  // namespace orvelo
