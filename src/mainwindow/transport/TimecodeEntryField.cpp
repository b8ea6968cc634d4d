#include "mainwindow/transport/TimecodeEntryField.h"

#include <QKeyEvent>
#include <QTimer>

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/transport/TimecodeEntryController.h"
#include "ui/InterfaceScaling.h"

namespace orvelo {

TimecodeEntryField::TimecodeEntryField(PlaylistViewState& state, TimecodeEntryController& entry, QWidget* parent)
    : QLineEdit(parent), state_(state), entry_(entry) {
    setPlaceholderText(QStringLiteral("00:00:00:00"));
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    scaledFont(this, TextStyle::title, FontDesign::monospaced, QFont::Bold);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, QColor(Qt::cyan));
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    setText(state_.editingTimecodeText());

    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { state_.setEditingTimecodeText(text); });
    connect(&state_, &PlaylistViewState::editingTimecodeTextChanged, this, [this] {
        if (text() != state_.editingTimecodeText()) setText(state_.editingTimecodeText());
    });
    connect(this, &QLineEdit::returnPressed, this, [this] { entry_.handleTimecodeSubmit(); });
    connect(&state_, &PlaylistViewState::isEditingTimecodeChanged, this, &TimecodeEntryField::followEditing);
    followEditing();
}

void TimecodeEntryField::followEditing() {
    // A field not placed yet is only hidden: showing it would open it as a window of its own.
    if (parentWidget() || !state_.isEditingTimecode()) setVisible(state_.isEditingTimecode());
}

void TimecodeEntryField::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    // On the next turn, once the field is on screen and can take the focus.
    QTimer::singleShot(0, this, [this] {
        if (!state_.isEditingTimecode()) return;
        setFocus(Qt::OtherFocusReason);
        if (entry_.takeSelectAllRequest()) selectAllLater(kSelectAllDelayMs);
    });
}

void TimecodeEntryField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        entry_.cancelTimecodeEntry();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TimecodeEntryField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A menu or another window taking the keyboard for a moment is not the operator leaving.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
    entry_.cancelTimecodeEntry();
}

void TimecodeEntryField::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    selectAllLater(0);
}

void TimecodeEntryField::selectAllLater(int delayMs) {
    QTimer::singleShot(delayMs, this, [this] { selectAll(); });
}

}  // namespace orvelo
