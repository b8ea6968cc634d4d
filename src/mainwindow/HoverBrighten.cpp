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

    void setAmount(double amount) {
        amount_ = amount;
        update();
    }
    void setHovering(bool hovering) {
        if (hovering_ == hovering) return;
        hovering_ = hovering;
        update();
    }

protected:
    void draw(QPainter* painter) override {
        if (!hovering_ || amount_ <= 0) {
            drawSource(painter);
            return;
        }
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
    bool hovering_ = false;
};

// Follows the pointer in and out of the widget.
class HoverWatcher final : public QObject {
public:
    HoverWatcher(QWidget* widget, HoverBrightenEffect* effect) : QObject(widget), effect_(effect) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Enter) effect_->setHovering(true);
        if (event->type() == QEvent::Leave) effect_->setHovering(false);
        return false;
    }

private:
    HoverBrightenEffect* effect_;
};

}  // namespace

void hoverBrighten(QWidget* widget, double amount) {
    if (auto* existing = dynamic_cast<HoverBrightenEffect*>(widget->graphicsEffect())) {
        existing->setAmount(amount);
        return;
    }
    auto* effect = new HoverBrightenEffect(widget, amount);
    widget->setGraphicsEffect(effect);
    widget->installEventFilter(new HoverWatcher(widget, effect));
}

}  // namespace orvelo
