#pragma once

// The small pieces the information panel is drawn from: one-line texts that shorten
// themselves, the outlined and filled badges, the symbol buttons and the label/value grid.

#include <QColor>
#include <QLabel>
#include <QString>
#include <QToolButton>

class QGridLayout;

namespace orvelo {

// One line of text shortened where the owner says when it does not fit.
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
    QString shownText() const;
    // Drawn in italics at whatever size the label's font has (it follows the interface scale).
    void setItalic(bool italic);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont drawnFont() const;

    Qt::TextElideMode mode_;
    bool italic_ = false;
};

enum class BadgeShape { outline, capsule };

// A short text in a rounded outline or a filled capsule, never squeezed.
class InfoBadge final : public QLabel {
    Q_OBJECT
public:
    InfoBadge(const QString& text, QColor textColor, BadgeShape shape, double decorationOpacity,
              QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    BadgeShape shape_;
    double decorationOpacity_;
};

// A flat button showing one drawn symbol in the secondary colour, with a tooltip.
QToolButton* symbolButton(const QString& symbol, const QString& toolTip, QWidget* parent);

// The label/value rows: labels in a 120-point column of medium weight, values beside them
// 16 points apart, rows 4 points apart.
QGridLayout* infoRowGrid();
void addInfoRow(QGridLayout* grid, const QString& label, QWidget* value);
// A label of medium weight for the label column.
QLabel* infoRowLabel(const QString& label, QWidget* parent);

// Sets a widget's text colour.
void setTextColor(QWidget* widget, const QColor& color);

}  // namespace orvelo
