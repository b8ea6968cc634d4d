/*
 * Lays out the shortcut table as rows of an outlined key cap and its action. The constructor makes
 * the groups and then calls alignActions(), which gives the cap columns of all groups one width;
 * the rows have separate layouts, so this shared width is what lines the actions up. A cap reports
 * a font change through its callback and the widths are measured again. alignActions() finds caps
 * and columns by object name, so renaming one there or in the code that makes them breaks the
 * alignment.
 */
#include "settingsui/KeyboardShortcutsPanel.h"

#include "settingsui/KeyboardShortcuts.h"
#include "settingsui/SettingsForm.h"
#include "settingsui/StatusDot.h"
#include "ui/InterfaceScaling.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace orvelo {
namespace {

// Fixed sizes in points.
constexpr int kShortcutsPageSpacing = 16;
constexpr int kGroupSpacing = 4;
constexpr int kShortcutRowSpacing = 12;
constexpr int kExtraSpaceAbove = 4;
constexpr int kCapColumnWidth = 86;
constexpr int kCapInsetX = 6;
constexpr int kCapInsetY = 2;
constexpr double kCapRadius = 4;
constexpr double kCapStrokeOpacity = 0.5;

// A key's caps, outlined like a key.
class KeyCap final : public QLabel {
public:
    KeyCap(const QString& caps, QWidget* parent) : QLabel(caps, parent) {
        setObjectName(QStringLiteral("keyCap"));
        setTextFormat(Qt::PlainText);
        setContentsMargins(kCapInsetX, kCapInsetY, kCapInsetX, kCapInsetY);
        scaledFont(this, TextStyle::caption, FontDesign::monospaced);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Empty until shortcutGroup() sets it, so font changes while the cap is being constructed go
    // unreported; the alignActions() call in the panel's constructor covers them.
    std::function<void()> fontChanged;

protected:
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        // The base class handles the change first, so the size hint the callback reads already
        // reflects the new font.
        if (event->type() == QEvent::FontChange && fontChanged) fontChanged();
    }

    void paintEvent(QPaintEvent* event) override {
        {
            // The painter has its own scope because QLabel::paintEvent() opens another on this
            // widget, and two may not be active on it at once. The outline goes down first and the
            // text over it.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            // Set in by half a point so that the 1-wide stroke stays inside the label.
            shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCapRadius, kCapRadius);
            QColor stroke = secondaryTextColor(*this);
            stroke.setAlphaF(stroke.alphaF() * kCapStrokeOpacity);
            painter.strokePath(shape, QPen(stroke, 1));
        }
        QLabel::paintEvent(event);
    }
};

QLabel* secondaryLine(const QString& text, TextStyle style, std::optional<QFont::Weight> weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Adds to the layout's spacing: from the second group on, a heading's text starts 16 + 4 = 20
    // points below the group before it.
    label->setContentsMargins(0, kExtraSpaceAbove, 0, 0);
    scaledFont(label, style, std::nullopt, weight);
    colourText(*label, secondaryTextColor(*label));
    return label;
}

}  // namespace

KeyboardShortcutsPanel::KeyboardShortcutsPanel(QWidget* parent) : QWidget(parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(kShortcutsPageSpacing);
    for (const KeyboardShortcutGroup& group : keyboardShortcutGroups())
        page->addWidget(shortcutGroup(group.title, group.entries));
    QLabel* note = secondaryLine(keyboardShortcutsNote(), TextStyle::caption, std::nullopt, this);
    note->setObjectName(QStringLiteral("shortcutsNote"));
    page->addWidget(note);
    // Takes up spare height, so that the groups stay together at the top.
    page->addStretch(1);
    // Runs once all caps exist, since the widest of them sets the width for the whole page.
    alignActions();
}

// The cap column is 86 points wide, wider when a cap needs more (Ctrl+Backspace, or any cap
// at a large interface scale), so that every action of the page still starts at one place.
void KeyboardShortcutsPanel::alignActions() {
    // Starts from the constant, not the present width, so the columns narrow again when the font
    // shrinks. A widest cap of 70 gives 86; one of 120 gives every column 120. Setting the widths
    // changes no cap's font, so the callback does not lead back here.
    int width = kCapColumnWidth;
    for (const QLabel* cap : findChildren<QLabel*>(QStringLiteral("keyCap")))
        width = std::max(width, cap->sizeHint().width());
    for (QWidget* column : findChildren<QWidget*>(QStringLiteral("keyCapColumn"))) column->setFixedWidth(width);
}

QWidget* KeyboardShortcutsPanel::shortcutGroup(const QString& title, const std::vector<KeyboardShortcut>& entries) {
    auto* group = new QWidget(this);
    group->setObjectName(QStringLiteral("shortcutGroup"));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGroupSpacing);
    QLabel* heading = secondaryLine(title, TextStyle::subheadline, QFont::DemiBold, group);
    heading->setObjectName(QStringLiteral("shortcutGroupTitle"));
    layout->addWidget(heading);
    for (const KeyboardShortcut& entry : entries) {
        auto* row = new QWidget(group);
        row->setObjectName(QStringLiteral("shortcutRow"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(kShortcutRowSpacing);
        // The cap sits at the left of a fixed column, so every action starts at one place.
        auto* column = new QWidget(row);
        column->setObjectName(QStringLiteral("keyCapColumn"));
        auto* columnLayout = new QHBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        auto* cap = new KeyCap(entry.keyCaps, column);
        cap->fontChanged = [this] { alignActions(); };
        columnLayout->addWidget(cap, 0, Qt::AlignLeft | Qt::AlignVCenter);
        auto* action = new QLabel(entry.action, row);
        action->setObjectName(QStringLiteral("shortcutAction"));
        action->setTextFormat(Qt::PlainText);
        scaledFont(action, TextStyle::callout);
        // A long action wraps in a narrow window rather than running past its edge.
        action->setWordWrap(true);
        rowLayout->addWidget(column, 0, Qt::AlignVCenter);
        rowLayout->addWidget(action, 1, Qt::AlignVCenter);
        layout->addWidget(row);
    }
    return group;
}

}  // namespace orvelo
