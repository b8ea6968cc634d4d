#pragma once

// The frame of each statistics card: a title, a value at the trailing end when there is one,
// and the card's content below, on a rounded surface with a faint outline. Also the small
// capsule badges the cards show.

#include "ui/Tone.h"

#include <QLabel>
#include <QWidget>

class QVBoxLayout;

namespace orvelo {

class StatsCard final : public QWidget {
    Q_OBJECT
public:
    explicit StatsCard(const QString& title, QWidget* parent = nullptr);

    // An empty value shows no value text.
    void setValue(const QString& value, Tone tone);
    QLabel* valueLabel() const { return value_; }
    QVBoxLayout* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* value_;
    QVBoxLayout* content_;
};

// A label's text in a tone.
void setTextTone(QLabel* label, Tone tone);

// A text on a capsule filled with `fill`, padded by `horizontal` and `vertical` points.
class CapsuleBadge final : public QLabel {
    Q_OBJECT
public:
    CapsuleBadge(int horizontal, int vertical, QWidget* parent = nullptr);
    void setLook(const QString& text, Tone textTone, const QColor& fill);
    QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
};

}  // namespace orvelo
