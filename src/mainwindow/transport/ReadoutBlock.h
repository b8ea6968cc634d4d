#pragma once

// One clickable readout of the transport panel: an optional caption over an optional value,
// centred, 4 points apart. Each part has its colour and its colour while the pointer is over
// the block; the whole rectangle takes clicks. A press reports its click count (2 for the
// second press of a double click).

#include <QColor>
#include <QFont>
#include <QWidget>

namespace orvelo {

class ReadoutBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 4;

    struct Part {
        QString text;
        QFont font;
        QColor colour;
        QColor hoverColour;
    };

    explicit ReadoutBlock(QWidget* parent = nullptr);

    void setCaption(Part caption);
    void setValue(Part value);
    void setCaptionText(const QString& text);
    void setValueText(const QString& text);
    const QString& captionText() const { return caption_.text; }
    const QString& valueText() const { return value_.text; }

    bool isHovered() const { return hovered_; }
    // The colours the block draws with now.
    QColor captionColour() const { return hovered_ ? caption_.hoverColour : caption_.colour; }
    QColor valueColour() const { return hovered_ ? value_.hoverColour : value_.colour; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void pressed(int clickCount);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setPart(Part& part, Part value);

    Part caption_;
    Part value_;
    bool hovered_ = false;
};

}  // namespace orvelo
