#pragma once

// The look of the countdown while its settings are edited: a sample picture that follows
// every settings change, in a 16:9 frame, with a slider for the sample's time left. It never
// shows the engine's state, so it can be judged while nothing plays.

#include "countdown/CountdownState.h"

#include <QWidget>

class QLabel;
class QSlider;

namespace orvelo {

class AppSettings;
class CountdownDisplayView;
class CountdownEngine;

class CountdownPreviewWindowView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStartSeconds = 47;
    static constexpr int kMostSeconds = 120;

    CountdownPreviewWindowView(CountdownEngine& engine, AppSettings& settings, QWidget* parent = nullptr);

    // The sample picture for the slider's seconds and the current settings.
    static CountdownState sampleState(double previewSeconds, const AppSettings& settings);

    QSlider* slider() const { return slider_; }
    CountdownDisplayView* picture() const { return picture_; }

private:
    void rebuild();

    AppSettings& settings_;
    CountdownDisplayView* picture_;
    QSlider* slider_;
    QLabel* secondsLabel_;
};

}  // namespace orvelo
