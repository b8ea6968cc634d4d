#include "settingsui/SettingDecimalField.h"

#include "settingsui/TypedNumber.h"

#include "settings/Setting.h"
#include "ui/InterfaceScaling.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace orvelo {

SettingDecimalField::SettingDecimalField(Setting<double>& setting, Range range, int width, QWidget* parent)
    : QLineEdit(parent), setting_(setting), range_(range) {
    setFixedWidth(width);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scaledFont(this, TextStyle::body, FontDesign::monospaced);
    showStored();
    connect(this, &QLineEdit::returnPressed, this, &SettingDecimalField::commit);
    // The operator's typing is never overwritten; the committed value shows when they leave.
    connect(&setting_, &SettingBase::changed, this, [this] {
        if (!hasFocus()) showStored();
    });
}

void SettingDecimalField::commit() {
    if (const std::optional<double> value = parseTypedNumber(text())) {
        // + 0.0 turns a clamped -0 into 0, so that it is never shown as "-0".
        setting_.set(std::clamp(*value, range_.first, range_.second) + 0.0);
    }
    showStored();
}

void SettingDecimalField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    commit();
}

void SettingDecimalField::showStored() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setText(locale.toString(setting_.value(), 'g', QLocale::FloatingPointShortest));
}

}  // namespace orvelo
