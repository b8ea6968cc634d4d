#pragma once

// A field that edits one decimal setting: the number in the locale's format without
// grouping, right-aligned and monospaced. What is typed is stored when the field is
// committed, by Return or by leaving it, held inside the field's range; text that is not a
// number shows the stored value again and stores nothing. A change from elsewhere shows at
// once unless the operator is typing in the field.

#include <QLineEdit>

#include <optional>
#include <utility>

namespace orvelo {

template <typename T>
class Setting;

class SettingDecimalField final : public QLineEdit {
    Q_OBJECT
public:
    using Range = std::pair<double, double>;

    SettingDecimalField(Setting<double>& setting, Range range, int width, QWidget* parent = nullptr);

    // Stores the typed number (held in range) and shows the stored value.
    void commit();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showStored();

    Setting<double>& setting_;
    Range range_;
};

}  // namespace orvelo
