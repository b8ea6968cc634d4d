#pragma once

// The Settings window's "Countdown" page: one grouped form with the countdown's look, the
// surfaces that show it, the web page and the OSC sender. It only stores settings; the
// countdown's coordinator puts them into effect. Made anew each time the tab is shown; the
// list of network interfaces is read as it appears.

#include "settingsui/OutputTarget.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace orvelo {

class AppSettings;
class CountdownBMDOutput;
class CountdownOSCSection;
class CountdownWebSection;
class CountdownWebServer;
class ScreenProvider;

// What the page reads and drives, filled by the application.
struct CountdownPanelServices {
    AppSettings& settings;
    const ScreenProvider& screens;
    // The outputs the engine lists now, in its order. Asked on the main thread.
    std::function<QList<OutputTarget>()> outputs;
    CountdownWebServer& webServer;
    const CountdownBMDOutput& deckLink;
    // Opens the countdown preview window, or brings it forward.
    std::function<void()> showPreview;
    // After the OSC destination's host was committed.
    std::function<void()> oscHostCommitted;
};

class CountdownSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit CountdownSettingsPanel(const CountdownPanelServices& services, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    CountdownWebSection* web_;
    CountdownOSCSection* osc_;
};

}  // namespace orvelo
