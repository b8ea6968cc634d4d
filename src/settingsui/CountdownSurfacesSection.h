#pragma once

// The Countdown panel's "Countdown surfaces" rows: the floating window, the full-screen
// countdown on a chosen display, and the DeckLink output with its device, rate and the
// output's last failure. The displays and DeckLink outputs offered never include the one
// carrying the programme; both lists are read again at every redraw, which every settings
// change causes, so a screen or device that comes or goes shows at the next one.

#include "settingsui/OutputTarget.h"

#include <QList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;

namespace orvelo {

class AppSettings;
class CountdownBMDOutput;
class ScreenProvider;
class SegmentedControl;

struct CountdownSurfacesServices {
    AppSettings& settings;
    const ScreenProvider& screens;
    // The outputs the engine lists now, in its order. Asked on the main thread.
    std::function<QList<OutputTarget>()> outputs;
    // Read for its last failure only: the section does not follow it.
    const CountdownBMDOutput& deckLink;
};

class CountdownSurfacesSection final : public QWidget {
    Q_OBJECT
public:
    explicit CountdownSurfacesSection(const CountdownSurfacesServices& services, QWidget* parent = nullptr);

    // Reads the screens, the DeckLink outputs (while the DeckLink switch is on) and the
    // DeckLink output's failure again.
    void redraw();

private:
    AppSettings& settings_;
    const ScreenProvider& screens_;
    std::function<QList<OutputTarget>()> outputs_;
    const CountdownBMDOutput& deckLink_;

    QComboBox* displayPicker_;
    QWidget* deckLinkRows_;
    QComboBox* deckLinkPicker_;
    SegmentedControl* deckLinkFormat_;
    QLabel* deckLinkError_;
};

}  // namespace orvelo
