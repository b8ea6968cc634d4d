/*
 * Builds the pieces of a help page from Qt widgets. helpSection() stacks a heading, a divider and
 * a body into a HelpCard, which paints its own ground; helpItem() and helpRunningText() make
 * pieces that can go into that body, and both style their secondary text through
 * wrappedSecondary(). makeTextSelectable() reaches only labels that already exist, so it has to be
 * called after the page has been filled.
 */
#include "settingsui/HelpSection.h"

#include "settingsui/SettingsForm.h"
#include "settingsui/StatusDot.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orvelo {
namespace {

// Fixed sizes in points: they stay as they are at every interface scale.
constexpr int kCardSpacing = 10;
constexpr int kCardPadding = 16;
constexpr double kCardRadius = 10;
constexpr double kCardFillOpacity = 0.6;
constexpr double kCardStrokeOpacity = 0.18;
constexpr int kItemSpacing = 12;
constexpr int kNameWidth = 200;

// Its painting replaces that of QFrame entirely, so a frame style set on the card would not show.
class HelpCard final : public QFrame {
public:
    explicit HelpCard(QWidget* parent) : QFrame(parent) { setObjectName(QStringLiteral("helpSection")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The 1-wide outline is centred on the path, so the path is set in by half a point: on a
        // card 200 wide it runs from 0.5 to 199.5 and the stroke covers 0 to 200 instead of being
        // cut off at the edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
        QColor fill = orveloSurface();
        fill.setAlphaF(kCardFillOpacity);
        painter.fillPath(shape, fill);
        QColor stroke = secondaryTextColor(*this);
        // Scales the colour's own opacity rather than replacing it: a text colour at 0.5 gives 0.5
        // × 0.18 = 0.09.
        stroke.setAlphaF(stroke.alphaF() * kCardStrokeOpacity);
        painter.strokePath(shape, QPen(stroke, 1));
    }
};

// Help texts are constants, shown as written: never read as markup.
QLabel* plainText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* wrappedSecondary(const QString& text, QWidget* parent) {
    QLabel* label = plainText(text, parent);
    scaledFont(label, TextStyle::callout);
    label->setWordWrap(true);
    colourText(*label, secondaryTextColor(*label));
    return label;
}

}  // namespace

QWidget* helpSection(const QString& title, const QList<QWidget*>& content, QWidget* parent) {
    auto* card = new HelpCard(parent);
    QVBoxLayout* layout = stackLayout(card, kCardSpacing);
    layout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    QLabel* heading = plainText(title, card);
    heading->setObjectName(QStringLiteral("helpSectionTitle"));
    scaledFont(heading, TextStyle::headline);
    heading->setWordWrap(true);
    colourText(*heading, orveloAccent());
    layout->addWidget(heading);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);
    auto* body = new QWidget(card);
    QVBoxLayout* bodyLayout = stackLayout(body, kCardSpacing);
    // addWidget() moves each piece under the body, whatever parent it was made with, so the card
    // then owns it. An empty list leaves the heading and divider alone.
    for (QWidget* piece : content) bodyLayout->addWidget(piece);
    layout->addWidget(body);
    return card;
}

QWidget* helpItem(const QString& name, const QString& explanation, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("helpItem"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kItemSpacing);
    QLabel* nameLabel = plainText(name, row);
    nameLabel->setObjectName(QStringLiteral("helpItemName"));
    scaledFont(nameLabel, TextStyle::callout, std::nullopt, QFont::Medium);
    nameLabel->setWordWrap(true);
    // Rows share no layout, so this fixed width is what lines up their explanations; a longer name
    // wraps.
    nameLabel->setFixedWidth(kNameWidth);
    QLabel* text = wrappedSecondary(explanation, row);
    text->setObjectName(QStringLiteral("helpItemExplanation"));
    // Both in the same text size, so tops aligned put their first lines on one baseline.
    layout->addWidget(nameLabel, 0, Qt::AlignTop);
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

QLabel* helpRunningText(const QString& text, QWidget* parent) { return wrappedSecondary(text, parent); }

void makeTextSelectable(QWidget& page) {
    // The search covers nested children too, and the flags replace those a label had.
    for (QLabel* label : page.findChildren<QLabel*>()) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

}  // namespace orvelo
