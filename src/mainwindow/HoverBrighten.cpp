#include "mainwindow/HoverBrighten.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace orvelo {

namespace {

// Draws its widget brightened by the amount while hovering is set; untouched otherwise.
class HoverBrightenEffect final : public QGraphicsEffect {
public:
    HoverBrightenEffect(QWidget* widget, double amount) : QGraphicsEffect(widget), amount_(amount) {}

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset);
        QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int raise = int(std::clamp(amount_, 0.0, 1.0) * 255);
        for (int y = 0; y < image.height(); ++y) {
            auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = pixels[x];
                const int alpha = qAlpha(pixel);
                // Premultiplied: the raise is scaled by coverage, so edges stay soft.
                const int lift = raise * alpha / 255;
                pixels[x] = qRgba(std::min(qRed(pixel) + lift, alpha), std::min(qGreen(pixel) + lift, alpha),
                                  std::min(qBlue(pixel) + lift, alpha), alpha);
            }
        }
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->drawImage(offset, image);
        painter->restore();
    }

private:
    double amount_;
};

// Follows the pointer in and out of the widget. The effect exists only while an enabled
// widget is hovered: a graphics effect inside another one (the dimmed control group, the
// mirror lock) is drawn at twice its offset, over its neighbours.
class HoverWatcher final : public QObject {
public:
    HoverWatcher(QWidget* widget, double amount) : QObject(widget), widget_(widget), amount_(amount) {}

    void setAmount(double amount) {
        amount_ = amount;
        if (brightened()) widget_->setGraphicsEffect(new HoverBrightenEffect(widget_, amount_));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Enter: setBrightened(widget_->isEnabled()); break;
        case QEvent::Leave: setBrightened(false); break;
        case QEvent::EnabledChange: setBrightened(widget_->isEnabled() && widget_->underMouse()); break;
        default: break;
        }
        return false;
    }

private:
    bool brightened() const { return dynamic_cast<HoverBrightenEffect*>(widget_->graphicsEffect()) != nullptr; }

    void setBrightened(bool on) {
        if (on == brightened()) return;
        // Setting another effect, or none, deletes the one before.
        widget_->setGraphicsEffect(on ? new HoverBrightenEffect(widget_, amount_) : nullptr);
    }

    QWidget* widget_;
    double amount_;
};

}  // namespace

void hoverBrighten(QWidget* widget, double amount) {
    for (QObject* child : widget->children())
        if (auto* existing = dynamic_cast<HoverWatcher*>(child)) {
            existing->setAmount(amount);
            return;
        }
    widget->installEventFilter(new HoverWatcher(widget, amount));
}

}  // namespace orvelo
