#pragma once

// The on-screen picture of the countdown: up to four centred lines on black (the running
// clip's name, the digits, the next clip's name, the next bookmark), every size derived from
// the view's own size, so one view fills a small window or a whole display.

#include "countdown/CountdownState.h"

#include <QWidget>

#include <optional>

namespace orvelo {

class CountdownEngine;

class CountdownDisplayView final : public QWidget {
    Q_OBJECT
public:
    // Draws the engine's state as it is published, or `previewState` instead when given.
    explicit CountdownDisplayView(CountdownEngine& engine, std::optional<CountdownState> previewState = std::nullopt,
                                  QWidget* parent = nullptr);

    void setPreviewState(std::optional<CountdownState> previewState);
    // What the view draws: the preview state when given, else the engine's.
    const CountdownState& shownState() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CountdownEngine& engine_;
    std::optional<CountdownState> previewState_;
};

}  // namespace orvelo
