#pragma once

// A press and release at a widget's centre, delivered to its window as the platform does, so
// that application-wide click monitors see it before the widget.

#include <QTest>
#include <QWidget>

namespace orvelo::test {

inline void clickThroughWindow(QWidget* widget) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
}

}  // namespace orvelo::test
