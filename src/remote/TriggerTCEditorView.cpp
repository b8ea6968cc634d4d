/*
 * Turns the typed text into a trigger and hands it to onCommit_ for one row. Each edit and each
 * state change of the receiver runs refresh(), which updates the status line and the Set button.
 * commit() normalises again instead of keeping an earlier result, so what is stored fits the
 * receiver's last frame at that moment. Setting and clearing call onCommit_ before accept();
 * cancelling calls only reject().
 */
#include "remote/TriggerTCEditorView.h"

#include "remote/LTCReceiver.h"
#include "ui/InterfaceScaling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelo {
namespace {

constexpr int kSpacing = 12;
constexpr int kInset = 20;
// The dark appearance's system red.
const QColor kDuplicateRed(255, 69, 58);

QPushButton* plainButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Only "Set" answers Return: a disabled "Set" must not hand it to another button.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TriggerTCEditorView::TriggerTCEditorView(TriggerTCEditTarget target, QSet<QString> taken, TriggerTCCommit onCommit,
                                         const LTCReceiver& receiver, QWidget* parent)
    : QDialog(parent), target_(std::move(target)), taken_(std::move(taken)), onCommit_(std::move(onCommit)),
      receiver_(receiver), field_(new QLineEdit(this)), status_(new QLabel(this)),
      set_(plainButton(QStringLiteral("Set"), this)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Trigger Timecode"));
    setFixedWidth(kWidth);

    auto* title = new QLabel(QStringLiteral("Trigger Timecode"), this);
    scaledFont(title, TextStyle::headline);
    auto* name = new QLabel(target_.displayName, this);
    scaledFont(name, TextStyle::caption);
    name->setForegroundRole(QPalette::PlaceholderText);
    // Characters that look like markup in a row's name are shown as they are, not read as rich
    // text.
    name->setTextFormat(Qt::PlainText);

    field_->setPlaceholderText(QStringLiteral("HH:MM:SS:FF"));
    field_->setFixedWidth(kFieldWidth);
    scaledFont(field_, TextStyle::title3, FontDesign::monospaced);
    scaledFont(status_, TextStyle::caption);

    auto* buttons = new QHBoxLayout;
    // A row without a trigger has nothing to clear, so clear_ stays null.
    if (target_.currentTrigger) {
        clear_ = plainButton(QStringLiteral("Clear Trigger"), this);
        buttons->addWidget(clear_);
        connect(clear_, &QPushButton::clicked, this, &TriggerTCEditorView::clearTrigger);
    }
    buttons->addStretch();
    QPushButton* cancel = plainButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(cancel);
    buttons->addWidget(set_);
    set_->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(set_, &QPushButton::clicked, this, &TriggerTCEditorView::commit);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(kSpacing);
    column->addWidget(title);
    column->addWidget(name);
    column->addWidget(field_);
    column->addWidget(status_);
    column->addLayout(buttons);

    // Filled before textChanged is connected, so the first refresh() is the one at the end of the
    // constructor, when every widget exists.
    field_->setText(target_.currentTrigger.value_or(QString()));
    field_->setFocus();
    connect(field_, &QLineEdit::textChanged, this, &TriggerTCEditorView::refresh);
    // The rate follows the incoming LTC while the sheet is open.
    connect(&receiver_, &LTCReceiver::stateChanged, this, &TriggerTCEditorView::refresh);
    refresh();
}

// Reads the field and the last frame afresh on each call. The frame is none before any LTC has
// arrived and after the receiver goes idle.
std::optional<NormalizedTrigger> TriggerTCEditorView::normalized() const {
    return normalizeTrigger(field_->text(), receiver_.lastFrame(), taken_);
}

void TriggerTCEditorView::refresh() {
    const std::optional<NormalizedTrigger> trigger = normalized();
    const TriggerStatusLine line = triggerStatusLine(trigger);
    status_->setText(line.text);
    // Starts from the dialog's own palette, not the label's, so the red of a duplicate is gone at
    // the next refresh.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, line.kind == TriggerStatusLine::Kind::duplicate
                                               ? kDuplicateRed
                                               : palette().color(QPalette::PlaceholderText));
    status_->setPalette(colours);
    set_->setEnabled(trigger && !trigger->duplicate);
}

void TriggerTCEditorView::commit() {
    const std::optional<NormalizedTrigger> trigger = normalized();
    // The same condition that enables Set, tested on the fresh result, so neither a missing
    // trigger nor a duplicate reaches onCommit_.
    if (!trigger || trigger->duplicate) return;
    onCommit_(target_.itemID, trigger->tc);
    accept();
}

void TriggerTCEditorView::clearTrigger() {
    // None means clear; whatever the field holds is ignored.
    onCommit_(target_.itemID, std::nullopt);
    accept();
}

}  // namespace orvelo
