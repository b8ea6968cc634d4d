/*
 * A line edit whose text is only a draft until Return hands it to the commit callback, whose
 * answer then replaces the text. Gaining or losing the focus reloads the stored text, so leaving
 * the field without Return drops the draft.
 */
#include "mainwindow/column/DraftField.h"

#include <QEvent>

#include <cmath>

#include "ui/InterfaceScaling.h"

namespace orvelo {

DraftField::DraftField(const QString& placeholder, Reload reload, Commit commit, QWidget* parent)
    : QLineEdit(parent), reload_(std::move(reload)), commit_(std::move(commit)) {
    setPlaceholderText(placeholder);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Reached by a click, not by Tab.
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QLineEdit::returnPressed, this, &DraftField::commit);
}

void DraftField::reload() { setText(reload_()); }

void DraftField::reloadUnlessEditing() {
    if (!hasFocus()) reload();
}

void DraftField::commit() { setText(commit_(text())); }

void DraftField::setWidthInPoints(double points) {
    widthPoints_ = points;
    applyWidth();
}

void DraftField::applyWidth() {
    // A width of 0 or less sets nothing. 44 points at a scale of 1.1 give 48.4, rounded up to 49.
    if (widthPoints_ > 0) setFixedWidth(int(std::ceil(widthPoints_ * uiFontScaleValue(this))));
}

// The window's scale reaches the field as a new font.
void DraftField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) applyWidth();
}

void DraftField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    reload();
}

void DraftField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    reload();
}

}  // namespace orvelo
