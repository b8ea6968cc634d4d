/*
 * Ties a line edit to an integer setting in both directions. Return and loss of focus both run
 * commit, which parses the text, clamps the number, stores it and rewrites the field from the
 * setting. A change of the setting rewrites the field too, but only while it lacks focus.
 */
#include "settingsui/SettingIntegerField.h"

#include "settings/Setting.h"
#include "ui/InterfaceScaling.h"

#include <QLocale>

#include <algorithm>

namespace orvelo {

SettingIntegerField::SettingIntegerField(Setting<qint64>& setting, std::optional<Range> range, int width,
                                         QWidget* parent)
    : QLineEdit(parent), setting_(setting), range_(range) {
    setFixedWidth(width);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scaledFont(this, TextStyle::body, FontDesign::monospaced);
    showStored();
    connect(this, &QLineEdit::returnPressed, this, &SettingIntegerField::commit);
    // The operator's typing is never overwritten; the committed value shows when they leave.
    connect(&setting_, &SettingBase::changed, this, [this] {
        if (!hasFocus()) showStored();
    });
}

std::optional<qint64> SettingIntegerField::parse(const QString& text) {
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // Grouping is rejected, so "1,000" in an English locale fails here and again in the plain
    // parse below, which gives no value.
    const qint64 value = locale.toLongLong(text.trimmed(), &ok);
    if (ok) return value;
    // "+80" is a number wherever the locale's own plus sign differs.
    const qint64 plain = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(plain) : std::nullopt;
}

void SettingIntegerField::commit() {
    if (std::optional<qint64> value = parse(text())) {
        // With a range of 1 to 100, a typed 250 is stored as 100.
        if (range_) value = std::clamp(*value, range_->first, range_->second);
        setting_.set(*value);
        // Needed after Return: the field still has focus, so the changed handler skips it and the
        // unclamped text would stay.
        showStored();
        emit committed();
        return;
    }
    showStored();
}

void SettingIntegerField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    commit();
}

void SettingIntegerField::showStored() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setText(locale.toString(setting_.value()));
}

}  // namespace orvelo
