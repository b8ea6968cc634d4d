#pragma once

// The window's side of project handling: New, Open, Open Recent, Save and Save As, the
// periodic auto-save, the project opened at launch, and the confirmation asked before
// unsaved changes would be lost (the application quits, or New or Open replaces the
// project). Failures of the menu commands reach the operator through the player's error
// message, which the window's error alert shows. Main thread.

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

#include "core/AppTime.h"

namespace orvelo {

class AppSettings;
class PlaylistManager;
class ProjectDialogPresenter;
class ProjectManager;
class VideoPlayer;

// What the application tells the window about documents and the recent list.
struct ProjectLaunchServices {
    // The project document the system asked to open before the window took it; taking it
    // clears it.
    std::function<std::optional<QUrl>()> takePendingOpenURL;
    // How many project documents were asked to open during this run.
    std::function<int()> documentOpenCount;
    // Moves or inserts a project at the top of the recent list.
    std::function<void(const QUrl&)> addRecentProject;
    // Clears the notice that a Primary/Backup pairing was lost.
    std::function<void()> clearLostNotice;
};

class ProjectCommands : public QObject {
    Q_OBJECT
public:
    ProjectCommands(PlaylistManager& playlist, ProjectManager& project, VideoPlayer& player, AppSettings& settings,
                    ProjectDialogPresenter& dialogs, ProjectLaunchServices launch, QObject* parent = nullptr);
    ~ProjectCommands() override;

    // New, Open and Open Recent first offer to save unsaved changes, as the quit does;
    // "Cancel", or a save that fails or is dismissed, leaves the project as it was.
    void newProject();
    // The open panel; a project that fails to load says so.
    void openProject();
    // A recent item or a document from the file manager: added to the recent list first,
    // loaded without touching the clip on air; a failure shows nothing.
    void openRecentProject(const QUrl& url);
    void saveProject();
    void saveProjectAs();

    // Restarts the auto-save timer from the settings; off stops it.
    void reconfigureAutoSaveTimer();
    void stopAutoSave();
    void autoSaveTick();
    bool autoSaveRunning() const { return autoSaveTask_ != 0; }

    // A document the system asked to open, else the open-on-launch project, unless a
    // document arrives before the load runs.
    void autoLoadDefaultProjectIfNeeded();

    // The quit gate's question: true lets the application quit.
    bool confirmQuit();

private:
    QString projectName() const;
    // The question of the quit alert and of the save-changes question.
    QString saveChangesMessage() const;
    // Whether replacing or quitting the project now would lose work worth a question.
    bool hasWorkToLose() const;
    // Runs the action once unsaved changes are saved or given up; not at all on "Cancel"
    // or when the save does not happen.
    void afterSavingChanges(std::function<void()> action);
    // The Save command: in place, or through the panel for an untitled project. A failed
    // write says so; the answer tells whether the project was saved.
    void saveProject(std::function<void(bool saved)> done);
    void saveProjectAs(std::function<void(bool saved)> done);
    bool saveToCurrentFile();
    void startNewProject();
    void presentOpenPanel();
    void loadKnownFile(const QUrl& url);
    // Opens the project; once its rows are listed, the undo history goes and the open is announced.
    void loadAndAnnounce(const QString& path);
    void forgetUndoAndAnnounce();
    void scheduleAutoSave();

    PlaylistManager& playlist_;
    ProjectManager& project_;
    VideoPlayer& player_;
    AppSettings& settings_;
    ProjectDialogPresenter& dialogs_;
    ProjectLaunchServices launch_;
    Scheduler::TaskId autoSaveTask_ = 0;
    // The request waiting for the save-changes question. A request that arrives while the
    // question is open takes its place: one question, and the latest request wins.
    std::function<void()> awaitingSaveAnswer_;
};

}  // namespace orvelo
