#pragma once

// Keeps every countdown surface (floating window, full-screen display, web page, DeckLink
// output) in step with the countdown settings. The surfaces follow applySettings.

#include "core/AppTime.h"

#include <QObject>

#include <optional>

namespace orvelo {

class AppSettings;

// Not built yet: no countdown surface exists, so applySettings reaches nobody.
class CountdownSurfaceCoordinator : public QObject {
    Q_OBJECT
public:
    explicit CountdownSurfaceCoordinator(AppSettings& settings, QObject* parent = nullptr);

    // Applies the settings once, then after every settings change, debounced by 80 ms so
    // that a burst of changes (a project's settings) applies once. A second call does nothing.
    void start();
    bool isStarted() const { return started_; }

signals:
    // The countdown settings are to be (re)applied to every surface.
    void applySettings();

private:
    void scheduleApply();

    AppSettings& settings_;
    bool started_ = false;
    std::optional<Scheduler::TaskId> pendingApply_;
};

}  // namespace orvelo
