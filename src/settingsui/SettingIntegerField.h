#pragma once

// A field that edits one integer setting: the number in the locale's integer format
// without grouping, right-aligned and monospaced. What is typed is stored when the field
// is committed, by Return or by leaving it, held inside the field's range when it has one;
// text that is not a number shows the stored value again and stores nothing. A change from
// elsewhere shows at once unless the operator is typing in the field.

#include <QLineEdit>

#include <optional>
#include <utility>

namespace orvelo {

template <typename T>
class Setting;

class SettingIntegerField final : public QLineEdit {
    Q_OBJECT
public:
    using Range = std::pair<qint64, qint64>;

    SettingIntegerField(Setting<qint64>& setting, std::optional<Range> range, int width, QWidget* parent = nullptr);

    // The locale's integer, with an optional sign and blanks around it; nothing otherwise.
    static std::optional<qint64> parse(const QString& text);

    // Stores the typed number (held in range) and shows the stored value.
    void commit();

signals:
    // After a commit stored a number; not after a revert.
    void committed();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showStored();

    Setting<qint64>& setting_;
    std::optional<Range> range_;
};

}  // namespace orvelo
