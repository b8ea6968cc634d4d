#pragma once

// The application's menus. Most items only post a notification for the main window;
// the others open a window, run the update check or flip the review mode.

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;

namespace orvelo {

class AppNotifier;
class RecentProjectsStore;
class UserDefaults;

// What the items that act directly do.
struct MenuCommands {
    std::function<void()> showAbout;
    std::function<void()> checkForUpdates;
    std::function<void()> showSettings;
    std::function<void()> showGuide;
    std::function<void()> quit;
    std::function<void()> showSystemStats;
    std::function<void()> showIncomingTimecode;
};

class AppMenus : public QObject {
    Q_OBJECT
public:
    // "appSettings.reviewMode": a stored flag, false when absent.
    static const QString& reviewModeKey();

    AppMenus(QMenuBar& menuBar, AppNotifier& notifier, RecentProjectsStore& recentProjects, UserDefaults& store,
             MenuCommands commands);

    QMenu* openRecentMenu() const { return openRecent_; }
    QAction* reviewModeAction() const { return reviewMode_; }

private:
    void buildApplicationMenu(QMenuBar& menuBar);
    void buildFileMenu(QMenuBar& menuBar);
    void buildEditMenu(QMenuBar& menuBar);
    void buildToolsMenu(QMenuBar& menuBar);
    void buildAudioMenu(QMenuBar& menuBar);
    void buildHelpMenu(QMenuBar& menuBar);
    void rebuildOpenRecent();

    AppNotifier& notifier_;
    RecentProjectsStore& recentProjects_;
    UserDefaults& store_;
    MenuCommands commands_;
    QMenu* openRecent_ = nullptr;
    QAction* reviewMode_ = nullptr;
};

}  // namespace orvelo
