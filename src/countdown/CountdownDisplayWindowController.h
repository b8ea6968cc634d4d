#pragma once

// The countdown taking over a whole display: a frameless window above everything on the
// screen whose stable number the settings name, letting input pass through; Esc clears the
// setting. It follows screens as they come, go and change.

#include "core/AppTime.h"
#include "ui/ScreenProvider.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QScreen;
class QWidget;

namespace orvelo {

class AppSettings;

class CountdownDisplayWindowController final : public QObject {
    Q_OBJECT
public:
    // The window's content, made once when the window is first shown (the full-screen view).
    using ContentFactory = std::function<QWidget*()>;
    // Moves the main window off a screen the countdown is about to cover.
    using MainWindowEviction = std::function<void(const ScreenInfo& covered)>;

    CountdownDisplayWindowController(AppSettings& settings, const ScreenProvider& screens, ContentFactory content,
                                     QObject* parent = nullptr);
    ~CountdownDisplayWindowController() override;

    // The display the settings name (0 for none), set by the coordinator on every apply.
    quint32 currentDisplayID() const { return currentDisplayID_; }
    void setCurrentDisplayID(quint32 id) { currentDisplayID_ = id; }

    void show(quint32 displayID);
    void hide();
    // Reads the two display settings again (screen changes and the deferred retry).
    void reapply();

    // The connected screen with this stable display number, if any.
    std::optional<ScreenInfo> screen(quint32 displayID) const;
    // The screen the countdown covers: only while the full-screen window is visible.
    std::optional<ScreenInfo> coveredScreen() const;
    // The full-screen window once a takeover made it (kept for the rest of the run).
    QWidget* window() const { return window_.get(); }

    void setMainWindowEviction(MainWindowEviction evict) { evictMainWindow_ = std::move(evict); }

private:
    void deferShow(const QWidget* mainWindow);
    void cancelDeferredShow();
    void makeWindow();
    void placeWindow(const ScreenInfo& screen);
    void installEscMonitor();
    void followScreens();
    void followScreen(const QScreen* screen);

    AppSettings& settings_;
    const ScreenProvider& screens_;
    ContentFactory content_;
    MainWindowEviction evictMainWindow_;
    quint32 currentDisplayID_ = 0;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<QObject> escMonitor_;
    std::optional<Scheduler::TaskId> deferredShow_;
    bool followingScreens_ = false;
};

}  // namespace orvelo
