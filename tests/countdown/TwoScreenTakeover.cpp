// The countdown takeover on a real X server with two screens (TwoScreenTakeover.sh makes
// them): the main window starts on the screen the countdown is to cover, a second window
// lies beneath the takeover to receive the clicks that pass through it. The program says
// what happens on standard output (the takeover's place each time it changes) and answers
// the script's keys and clicks; the script changes the screens, takes the screenshots and
// judges.
// Usage: orvelo_two_screen_takeover <name of the screen to cover> <file whose creation ends it>
#include "app/MainWindowRescue.h"
#include "countdown/CountdownDisplayWindowController.h"
#include "settings/AppSettings.h"
#include "ui/ScreenProvider.h"

#include "../settings/SettingsTestStore.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString& text) {
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

QString placeOf(const QWidget& window) {
    return QStringLiteral("%1,%2 %3x%4 %5")
        .arg(window.x())
        .arg(window.y())
        .arg(window.width())
        .arg(window.height())
        .arg(window.isVisible() ? "visible" : "hidden");
}

// A window that reports the clicks it receives.
class ClickTarget final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent*) override { say(QStringLiteral("CLICK reached '%1'").arg(windowTitle())); }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    using namespace orvelo;
    const QString coveredName = app.arguments().value(1);
    const QString stopFile = app.arguments().value(2);
    QtScreenProvider screens;
    for (const ScreenInfo& screen : screens.connectedScreens())
        say(QStringLiteral("SCREEN %1 number=%2 frame=%3,%4 %5x%6")
                .arg(screen.name)
                .arg(screen.displayNumber)
                .arg(screen.frame.x())
                .arg(screen.frame.y())
                .arg(screen.frame.width())
                .arg(screen.frame.height()));
    std::optional<ScreenInfo> covered;
    for (const ScreenInfo& screen : screens.connectedScreens())
        if (screen.name == coveredName) covered = screen;
    if (!covered) {
        say(QStringLiteral("no screen named '%1'").arg(coveredName));
        return 2;
    }

    test::SettingsTestStore store;
    AppSettings settings(store.store());
    CountdownDisplayWindowController countdown(settings, screens, [] {
        auto* content = new QLabel(QStringLiteral("00:42"));
        content->setAlignment(Qt::AlignCenter);
        content->setStyleSheet(QStringLiteral("color: white; background: black; font-size: 300px;"));
        return content;
    });
    MainWindowRescue rescue(settings, screens, &countdown);
    countdown.setMainWindowEviction([&rescue](const ScreenInfo& from) { rescue.evictMainWindow(from); });
    // The coordinator's part: a changed display choice is applied again.
    QObject::connect(
        &settings.countdownDisplayID, &SettingBase::changed, &countdown, [&] { countdown.reapply(); },
        Qt::QueuedConnection);

    const QPoint inside = covered->frame.topLeft();
    ClickTarget beneath(QStringLiteral("beneath the takeover"));
    beneath.setWindowTitle(QStringLiteral("Beneath"));
    beneath.setStyleSheet(QStringLiteral("background: #2a6; font-size: 40px;"));
    beneath.setGeometry(QRect(inside + QPoint(100, 600), QSize(600, 300)));
    beneath.show();

    ClickTarget mainWindow(QStringLiteral("ORVELO main window"));
    mainWindow.setWindowTitle(QStringLiteral("ORVELO"));
    mainWindow.setStyleSheet(QStringLiteral("background: #345; color: white; font-size: 40px;"));
    mainWindow.setGeometry(QRect(inside + QPoint(300, 100), QSize(900, 500)));
    mainWindow.show();
    rescue.rescueAtLaunch();

    QTimer::singleShot(1000, &app, [&] {
        say(QStringLiteral("MAIN before %1").arg(placeOf(mainWindow)));
        settings.countdownDisplayEnabled.set(true);
        settings.countdownDisplayID.set(covered->displayNumber);
    });
    QTimer::singleShot(2500, &app, [&] {
        say(QStringLiteral("MAIN after %1").arg(placeOf(mainWindow)));
        say(QStringLiteral("TAKEOVER %1").arg(countdown.window() ? placeOf(*countdown.window()) : "none"));
        say(QStringLiteral("READY"));
    });
    // The script presses Esc and clicks, then asks for the end by making the stop file.
    QObject::connect(&settings.countdownDisplayID, &SettingBase::changed, &app,
                     [&] { say(QStringLiteral("DISPLAY CHOICE %1").arg(settings.countdownDisplayID.value())); });
    QTimer poll;
    QString lastPlace;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        const QString place = countdown.window() ? placeOf(*countdown.window()) : QString();
        if (place != lastPlace) say(QStringLiteral("TAKEOVER now %1").arg(lastPlace = place));
        if (!QFileInfo::exists(stopFile)) return;
        say(QStringLiteral("TAKEOVER at end %1")
                .arg(countdown.window() ? placeOf(*countdown.window()) : QStringLiteral("none")));
        app.quit();
    });
    poll.start(100);
    return app.exec();
}
