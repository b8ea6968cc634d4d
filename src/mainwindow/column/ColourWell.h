#pragma once

// The dip colour's well: a rounded swatch of the colour. A click opens the colour dialog
// (window-modal, with open(), no opacity control) on the current colour; a chosen colour is
// reported by colourPicked. Takes no keyboard focus.

#include <QAbstractButton>
#include <QPointer>

class QColorDialog;

namespace orvelo {

class ColourWell final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColourWell(QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    const QColor& colour() const { return colour_; }
    // The dialog while it is open.
    QColorDialog* openDialog() const;

    QSize sizeHint() const override;

signals:
    void colourPicked(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void openPicker();

    QColor colour_ = Qt::black;
    QPointer<QColorDialog> dialog_;  // cleared when the dialog closes and deletes itself
};

}  // namespace orvelo
