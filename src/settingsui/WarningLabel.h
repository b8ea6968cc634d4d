#pragma once

// A warning on a settings page: an orange warning symbol and, beside it, a caption-style
// text in the normal colour, wrapped.

#include <QString>
#include <QWidget>

class QColor;
class QLabel;

namespace orvelo {

class WarningLabel final : public QWidget {
    Q_OBJECT
public:
    // `symbol` is "exclamationmark.triangle.fill" or the outlined "exclamationmark.triangle".
    WarningLabel(const QString& symbol, const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // A warning that is itself the attention, not only its symbol.
    void setTextColor(const QColor& color);

private:
    QLabel* text_;
};

}  // namespace orvelo
