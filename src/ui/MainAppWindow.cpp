#include "ui/MainAppWindow.h"

#include <QApplication>
#include <QWidget>

namespace orvelo {

QWidget* mainAppWindow() {
    QWidget* untitled = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A window without a title bar (the countdown takeover) cannot be the main window.
        if (widget->windowType() != Qt::Window || widget->windowFlags().testFlag(Qt::FramelessWindowHint)) continue;
        const QString title = widget->windowTitle();
        if (title.startsWith(QLatin1String("ORVELO")) && !title.contains(QLatin1String("Settings"))) return widget;
        if (title.isEmpty() && !untitled) untitled = widget;
    }
    return untitled;
}

}  // namespace orvelo
