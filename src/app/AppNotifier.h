#pragma once

// The application's notifications between components: one signal per notification name,
// on one shared object. Menus and a few components post; the application object observes
// the remote update check, and the main window is to observe the rest once it holds the
// playlist view. Everything is posted and received on the main thread.

#include <QObject>
#include <QUrl>

namespace orvelo {

class AppNotifier : public QObject {
    Q_OBJECT
public:
    static AppNotifier& shared();

signals:
    void newProject();
    void openProject();
    void openRecentProject(const QUrl& projectFile);
    void saveProject();
    void saveProjectAs();
    void muteAllChannels();
    void transcodeReloadCurrentClip();
    void openTranscode();
    void orveloAddFiles();
    void orveloAddWebPage();
    void orveloDuplicateSelectedClip();
    void orveloRemoteUpdateCheck();
    // Posted by the mirror once it has applied the Primary's project.
    // Not built yet: nothing posts it.
    void orveloMirrorProjectApplied();
};

}  // namespace orvelo
