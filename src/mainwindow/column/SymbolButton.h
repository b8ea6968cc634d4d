#pragma once

// A borderless button that draws one symbol of the bundled set in a colour, at a point size
// that follows the interface scale. Checkable ones (the direction segments) show a tinted
// box while checked. Takes no keyboard focus.

#include <QAbstractButton>

namespace orvelo {

class SymbolButton final : public QAbstractButton {
    Q_OBJECT
public:
    // symbolSize in points at scale 1; width 0 sizes the button to the symbol.
    SymbolButton(double symbolSize, double width = 0, QWidget* parent = nullptr);

    void setSymbol(const QString& name, const QColor& colour, double opacity = 1.0);
    const QString& symbol() const { return symbol_; }
    const QColor& colour() const { return colour_; }
    double symbolOpacity() const { return opacity_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double symbolSize_;
    double width_;
    QString symbol_;
    QColor colour_;
    double opacity_ = 1.0;
};

}  // namespace orvelo
