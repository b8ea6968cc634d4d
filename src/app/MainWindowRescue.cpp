#include "app/MainWindowRescue.h"

#include "core/StrictInteger.h"
#include "log/Log.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QWidget>

namespace orvelo {
namespace {

// Titled top-level windows only: dialogs, tool windows and popups are not main windows.
QWidget* findMainWindow() {
    QWidget* untitled = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isWindow() || widget->windowType() != Qt::Window) continue;
        const QString title = widget->windowTitle();
        if (title.startsWith(QLatin1String("ORVELO")) && !title.contains(QLatin1String("Settings"))) return widget;
        if (title.isEmpty() && !untitled) untitled = widget;
    }
    return untitled;
}

}  // namespace

std::optional<ScreenInfo> MainWindowRescue::programOutputScreen() const {
    const QString identifier = settings_.selectedOutputStableID.value();
    static const QLatin1String kDisplayPrefix("display:");
    if (!identifier.startsWith(kDisplayPrefix)) return std::nullopt;
    const auto number = parseStrictInteger(QStringView(identifier).mid(kDisplayPrefix.size()));
    if (!number || *number < 0) return std::nullopt;
    for (const ScreenInfo& screen : screens_.connectedScreens())
        if (screen.displayNumber == *number) return screen;
    return std::nullopt;
}

void MainWindowRescue::evictMainWindow(const ScreenInfo& from) const {
    QWidget* window = findMainWindow();
    if (!window) return;
    // A window on the screen always touches it; one elsewhere may still overlap it.
    const QRect frame = window->frameGeometry();
    if (!frame.intersects(from.frame)) return;

    const auto programScreen = programOutputScreen();
    std::optional<ScreenInfo> target;
    for (const ScreenInfo& screen : screens_.connectedScreens()) {
        if (screen == from || (programScreen && screen == *programScreen)) continue;
        target = screen;
        break;
    }
    if (!target) return;

    const QRect area = target->visibleFrame;
    const QSize size(std::min(window->width(), area.width()), std::min(window->height(), area.height()));
    window->resize(size);
    window->move(area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2));
    window->raise();
    window->activateWindow();
    log::line("COUNTDOWN-DISPLAY",
              QStringLiteral("main window evicted from covered display → %1").arg(target->name).toStdString());
}

}  // namespace orvelo
