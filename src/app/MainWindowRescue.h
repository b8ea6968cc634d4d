#pragma once

// Keeps the main window off the displays that are covered: the one that carries the
// programme output and the one the countdown takes over. The application object installs
// it as the settings' main-window rescue, which runs when the programme output moves to a
// display, runs it when the main window is first shown, and lets the countdown takeover
// use it before covering a display.

#include "ui/ScreenProvider.h"

#include <QObject>

#include <optional>

class QWidget;

namespace orvelo {

class AppSettings;
class CountdownDisplayWindowController;

class MainWindowRescue {
public:
    // Without a countdown controller, only the programme output's display is covered.
    MainWindowRescue(const AppSettings& settings, const ScreenProvider& screens,
                     const CountdownDisplayWindowController* countdown = nullptr)
        : settings_(settings), screens_(screens), countdown_(countdown) {}

    // The connected screen whose display number the "display:<n>" output names, if any.
    std::optional<ScreenInfo> programOutputScreen() const;

    // Moves the main window (see mainAppWindow()) to the first other screen that is not the
    // programme screen, when its frame touches the given screen. Main thread only.
    void evictMainWindow(const ScreenInfo& from) const;

    // When the main window is first shown: on the next turn of the main loop, starts the
    // log of the main window's screen changes and moves it off the countdown's display and
    // then off the programme display.
    void rescueAtLaunch();

private:
    void installScreenChangeLog();
    void logScreenChange(const QWidget& window, const QString& screenName) const;

    const AppSettings& settings_;
    const ScreenProvider& screens_;
    const CountdownDisplayWindowController* countdown_;
    // Ends the queued rescue and the screen-change log with this object.
    QObject lifetime_;
    bool screenChangeLogInstalled_ = false;
};

}  // namespace orvelo
