#pragma once

// The one place that switches the countdown surfaces (floating window, full-screen display,
// web page, DeckLink output) on and off from the settings: once at start, then 80 ms after
// the last change of each burst of settings changes.

#include "core/AppTime.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvelo {

class AppSettings;

// How the coordinator reaches each surface; start-up installs them. An unset hook is
// skipped, so a surface that is not wired yet is simply left alone.
struct CountdownSurfaces {
    // Shown (and fronted) when enabled, otherwise hidden if it exists.
    std::function<void(bool enabled)> floating;
    // The display the settings name (0 for none, also for a number that is no display
    // number); `show` is false when the display is off or names none.
    std::function<void(quint32 displayID, bool show)> display;
    std::function<void(bool enabled, quint16 port, const QString& interfaceIP)> web;
    std::function<void(bool enabled, const QString& subDevicePersistentID, bool use5994)> bmd;
};

class CountdownSurfaceCoordinator : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kApplyDebounce{80};

    explicit CountdownSurfaceCoordinator(AppSettings& settings, QObject* parent = nullptr);
    ~CountdownSurfaceCoordinator() override;

    CountdownSurfaces& surfaces() { return surfaces_; }

    // Applies the settings at once, then after every burst of settings changes. A second
    // call does nothing. Only the first copy of the program on a machine calls it.
    void start();
    bool isStarted() const { return started_; }

private:
    void scheduleApply();
    // Every surface in turn, whatever the others did.
    void apply();

    AppSettings& settings_;
    CountdownSurfaces surfaces_;
    bool started_ = false;
    std::optional<Scheduler::TaskId> pendingApply_;
};

}  // namespace orvelo
