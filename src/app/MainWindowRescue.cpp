/*
 * Moves the main window off a covered display and logs the screens it lands on. The programme
 * screen is worked out anew from the settings and the connected screens at each use, so nothing
 * here goes stale when either changes. The launch rescue is queued, then runs the same eviction
 * for the countdown's screen and the programme's. Both the queued call and the log connection hang
 * on lifetime_, so neither runs once this object is gone.
 */
#include "app/MainWindowRescue.h"

#include "core/StrictInteger.h"
#include "countdown/CountdownDisplayWindowController.h"
#include "log/Log.h"
#include "settings/AppSettings.h"
#include "ui/MainAppWindow.h"

#include <QDebug>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace orvelo {
namespace {

QString nameOr(const std::optional<ScreenInfo>& screen, const QString& fallback) {
    return screen ? screen->name : fallback;
}

}  // namespace

std::optional<ScreenInfo> MainWindowRescue::programOutputScreen() const {
    const QString identifier = settings_.selectedOutputStableID.value();
    static const QLatin1String kDisplayPrefix("display:");
    if (!identifier.startsWith(kDisplayPrefix)) return std::nullopt;
    // "display:3" leaves "3" after the prefix and so looks for display number 3. Text that does
    // not parse, a negative number or a screen that is not connected gives no screen.
    const auto number = parseStrictInteger(QStringView(identifier).mid(kDisplayPrefix.size()));
    if (!number || *number < 0) return std::nullopt;
    for (const ScreenInfo& screen : screens_.connectedScreens())
        if (screen.displayNumber == *number) return screen;
    return std::nullopt;
}

void MainWindowRescue::evictMainWindow(const ScreenInfo& from) const {
    QWidget* window = mainAppWindow();
    if (!window) return;
    // A window on the screen always touches it; one elsewhere may still overlap it.
    const QRect frame = window->frameGeometry();
    if (!frame.intersects(from.frame)) return;

    const auto programScreen = programOutputScreen();
    std::optional<ScreenInfo> target;
    for (const ScreenInfo& screen : screens_.connectedScreens()) {
        // The programme screen is passed over even when the window is leaving another one, so that
        // an eviction does not put it over the output.
        if (screen == from || (programScreen && screen == *programScreen)) continue;
        target = screen;
        break;
    }
    // With no other screen to go to, the window stays where it is.
    if (!target) return;

    // The frame, title bar included, is clipped to the visible area and centred in it.
    const QRect area = target->visibleFrame;
    // resize() takes the size without the frame and move() places the frame, so the decoration is
    // subtracted from one and not the other. A 2000x900 frame with a 30 pixel title bar, going to
    // a 1920x1040 area, becomes a 1920x900 frame: the window is resized to 1920x870 and its frame
    // placed 70 below the area's top.
    const QSize decoration = frame.size() - window->size();
    const QSize size(std::min(frame.width(), area.width()), std::min(frame.height(), area.height()));
    window->resize(size - decoration);
    window->move(area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2));
    window->raise();
    window->activateWindow();
    log::line("COUNTDOWN-DISPLAY",
              QStringLiteral("main window evicted from covered display → %1").arg(target->name).toStdString());
}

void MainWindowRescue::rescueAtLaunch() {
    QMetaObject::invokeMethod(
        &lifetime_,
        [this] {
            // Installed before the evictions, so that the moves they cause are logged too.
            installScreenChangeLog();
            if (const auto covered = countdown_ ? countdown_->coveredScreen() : std::nullopt) evictMainWindow(*covered);
            if (const auto programScreen = programOutputScreen()) evictMainWindow(*programScreen);
        },
        Qt::QueuedConnection);
}

// Tells where the main window went each time it changes screen; it moves nothing.
void MainWindowRescue::installScreenChangeLog() {
    QWidget* window = mainAppWindow();
    QWindow* handle = window ? window->windowHandle() : nullptr;
    // The native handle may not exist yet; the flag then stays false and a later call can still
    // install the log. Once set, it prevents a second connection and doubled lines.
    if (screenChangeLogInstalled_ || !handle) return;
    screenChangeLogInstalled_ = true;
    QObject::connect(handle, &QWindow::screenChanged, &lifetime_, [this, window](const QScreen* screen) {
        logScreenChange(*window, screen ? screen->name() : QStringLiteral("(none)"));
    });
}

void MainWindowRescue::logScreenChange(const QWidget& window, const QString& screenName) const {
    QString frame;
    // The temporary QDebug is destroyed at the end of this statement, which leaves the text
    // complete in frame for the lines below.
    QDebug(&frame).nospace() << window.frameGeometry();
    const auto covered = countdown_ ? countdown_->coveredScreen() : std::nullopt;
    log::line("MAIN-WINDOW", QStringLiteral("now on %1 frame=%2 — program output on %3, countdown covers %4")
                                 .arg(screenName, frame, nameOr(programOutputScreen(), QStringLiteral("none")),
                                      nameOr(covered, QStringLiteral("none")))
                                 .toStdString());
}

}  // namespace orvelo
