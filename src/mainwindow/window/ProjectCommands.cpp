/*
 * Runs the project commands by joining the playlist, the project manager, the player and the
 * dialogs. New, Open and Open Recent pass through one gate that runs the action at once or parks
 * it until the save question is answered; the quit asks its own blocking question. Loads and panel
 * saves finish in callbacks, which hold a QPointer to this object and do nothing once it is gone.
 * A successful load ends by clearing the undo history before the playlist change is announced.
 * Auto-save is a chain of one-shot tasks, of which one at most is pending.
 */
#include "mainwindow/window/ProjectCommands.h"

#include "log/Log.h"
#include "mainwindow/window/ProjectDialogs.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"

#include <QFileInfo>
#include <QPointer>
#include <QUndoStack>

#include <algorithm>

namespace orvelo {
namespace {

const QString kUntitled = QStringLiteral("Untitled");
const QString kFailedToSave = QStringLiteral("Failed to save project");

// The launch services are optional hooks; an unset std::function would throw when called, so each
// use tests it first.
void call(const std::function<void()>& hook) {
    if (hook) hook();
}

// Cleared first, so that the alert shows again for a message it showed before.
void report(VideoPlayer& player, const QString& message) {
    player.setErrorMessage(std::nullopt);
    player.setErrorMessage(message);
}

// A document whose drive or share does not answer, or a file refused for what it is or its
// size, is always reported, with what to do; any other failed open only where the operator
// chose the file (File → Open): a recent item or a document handed over at launch that fails
// to load shows nothing.
void reportFailedOpen(VideoPlayer& player, const ProjectManager& project, bool chosenInPanel) {
    const QString& problem = project.openProblem();
    if (!problem.isEmpty())
        report(player, QStringLiteral("Failed to open project: ") + problem);
    else if (chosenInPanel)
        report(player, QStringLiteral("Failed to open project"));
}

}  // namespace

ProjectCommands::ProjectCommands(PlaylistManager& playlist, ProjectManager& project, VideoPlayer& player,
                                 AppSettings& settings, ProjectDialogPresenter& dialogs, ProjectLaunchServices launch,
                                 QObject* parent)
    : QObject(parent), playlist_(playlist), project_(project), player_(player), settings_(settings), dialogs_(dialogs),
      launch_(std::move(launch)) {}

ProjectCommands::~ProjectCommands() { stopAutoSave(); }

QString ProjectCommands::projectName() const { return project_.currentProjectName().value_or(kUntitled); }

QString ProjectCommands::saveChangesMessage() const {
    return QStringLiteral("Save changes to “%1”?").arg(projectName());
}

// Undo never crosses a project boundary.
void ProjectCommands::forgetUndoAndAnnounce() {
    if (QUndoStack* stack = playlist_.undoStack()) stack->clear();
    emit playlist_.itemsChanged();
}

// The same setting governs the quit and the replacing commands: with it off, New and Open go ahead
// on a modified project without a question. A modified untitled project with no rows also gives
// false, but a project with a file gives true even when its last row was removed.
bool ProjectCommands::hasWorkToLose() const {
    if (!settings_.askBeforeQuitUnsaved.value() || !project_.hasUnsavedChanges()) return false;
    // An untitled project without rows holds nothing worth keeping.
    return project_.currentProjectPath() || !playlist_.items().isEmpty();
}

// With nothing to lose the action runs before this returns; otherwise it runs later from the
// dialog's answer, so callers must not rely on it having happened.
void ProjectCommands::afterSavingChanges(std::function<void()> action) {
    if (!hasWorkToLose()) {
        action();
        return;
    }
    // Read before the slot is overwritten. If New is waiting and Open Recent arrives, the open
    // question stays up and its answer applies to Open Recent; the New request is dropped.
    const bool questionOpen = static_cast<bool>(awaitingSaveAnswer_);
    awaitingSaveAnswer_ = std::move(action);
    if (questionOpen) return;
    QPointer<ProjectCommands> self(this);
    dialogs_.askToSaveChanges(
        saveChangesMessage(),
        QStringLiteral("The project has unsaved playlist changes. If you don’t save, they’ll be lost."),
        [self](SaveChangesChoice choice) {
            if (!self) return;
            // The slot is emptied before anything runs, so a request made during the action or the
            // save counts as a new one and gets its own question.
            std::function<void()> action = std::exchange(self->awaitingSaveAnswer_, nullptr);
            if (!action || choice == SaveChangesChoice::cancel) return;
            if (choice == SaveChangesChoice::dontSave) {
                action();
                return;
            }
            // An untitled project goes through the save panel here; dismissing it reports false,
            // and the waiting action is then dropped with the project untouched.
            self->saveProject([self, action](bool saved) {
                // After the save's own bookkeeping (name, path, modified flag), which lands on
                // the next turn of the main loop: it must not rename the project that replaces it.
                if (self && saved) QMetaObject::invokeMethod(self, action, Qt::QueuedConnection);
            });
        });
}

void ProjectCommands::newProject() {
    QPointer<ProjectCommands> self(this);
    afterSavingChanges([self] {
        if (self) self->startNewProject();
    });
}

void ProjectCommands::startNewProject() {
    // Reached after the save question is settled, so the rows can go without a further check. The
    // undo history is emptied after the rows are cleared, so that no undo step can bring the old
    // project's rows into the new one.
    call(launch_.clearLostNotice);
    playlist_.clear();
    project_.newProject();
    player_.unloadFile();
    if (QUndoStack* stack = playlist_.undoStack()) stack->clear();
}

void ProjectCommands::openProject() {
    QPointer<ProjectCommands> self(this);
    afterSavingChanges([self] {
        if (self) self->presentOpenPanel();
    });
}

void ProjectCommands::presentOpenPanel() {
    call(launch_.clearLostNotice);
    QPointer<ProjectCommands> self(this);
    dialogs_.chooseProjectToOpen([self](std::optional<QString> path) {
        if (!self || !path) return;
        // The rows are loaded by the project manager; the player and the recent list are touched
        // after success alone, so a failed load leaves the clip in the player.
        self->project_.loadProject(*path, self->playlist_, [self, path = *path](bool opened) {
            if (!self) return;
            if (!opened) {
                reportFailedOpen(self->player_, self->project_, true);
                return;
            }
            if (self->launch_.addRecentProject) self->launch_.addRecentProject(QUrl::fromLocalFile(path));
            self->player_.unloadFile();
            // Selecting row 0 needs a row to exist; a project saved without rows opens with no
            // selection made here.
            if (!self->playlist_.items().isEmpty()) self->playlist_.selectItem(0);
            self->forgetUndoAndAnnounce();
        });
    });
}

void ProjectCommands::openRecentProject(const QUrl& url) {
    // Non-local addresses are ignored, since the load works from a file path.
    if (!url.isLocalFile()) return;
    // Taken now, whatever the answer: the launch must not open this document behind the question.
    if (launch_.takePendingOpenURL) launch_.takePendingOpenURL();
    QPointer<ProjectCommands> self(this);
    afterSavingChanges([self, url] {
        if (self) self->loadKnownFile(url);
    });
}

void ProjectCommands::loadKnownFile(const QUrl& url) {
    call(launch_.clearLostNotice);
    // Added before the load and whatever its result, unlike the open panel, which adds a project
    // once it has opened.
    if (launch_.addRecentProject) launch_.addRecentProject(url);
    loadAndAnnounce(url.toLocalFile());
}

void ProjectCommands::loadAndAnnounce(const QString& path) {
    QPointer<ProjectCommands> self(this);
    project_.loadProject(path, playlist_, [self](bool opened) {
        if (!self) return;
        if (opened)
            self->forgetUndoAndAnnounce();
        else
            reportFailedOpen(self->player_, self->project_, false);
    });
}

// Needs a current path, which both callers check first. The name passed along is the present one,
// so saving in place does not rename the project.
bool ProjectCommands::saveToCurrentFile() {
    return project_.saveProject(projectName(), playlist_, project_.currentProjectPath());
}

void ProjectCommands::saveProject() { saveProject(nullptr); }

void ProjectCommands::saveProject(std::function<void(bool saved)> done) {
    // The callback is moved on to the panel variant, so it is answered by one of the two routes
    // and not by both.
    if (!project_.currentProjectPath()) {
        saveProjectAs(std::move(done));
        return;
    }
    const bool saved = saveToCurrentFile();
    if (!saved) report(player_, kFailedToSave);
    if (done) done(saved);
}

void ProjectCommands::saveProjectAs() { saveProjectAs(nullptr); }

void ProjectCommands::saveProjectAs(std::function<void(bool saved)> done) {
    QPointer<ProjectCommands> self(this);
    project_.saveProjectWithPanel(playlist_, [self, done = std::move(done)](ProjectManager::PanelSave outcome) {
        if (!self) return;
        // A dismissed panel shows nothing: only a failed write is reported.
        if (outcome == ProjectManager::PanelSave::failed) report(self->player_, kFailedToSave);
        // Dismissed and failed both answer false, so a caller waiting to replace the project
        // treats them alike.
        if (done) done(outcome == ProjectManager::PanelSave::saved);
    });
}

void ProjectCommands::reconfigureAutoSaveTimer() {
    // The pending task is cancelled first; otherwise each change of the settings would start
    // another chain beside the old one.
    stopAutoSave();
    if (settings_.autoSaveEnabled.value()) scheduleAutoSave();
}

void ProjectCommands::stopAutoSave() {
    // The id is zeroed as it is handed over, so a second stop does nothing and autoSaveRunning()
    // turns false.
    if (autoSaveTask_ != 0) appScheduler().cancel(std::exchange(autoSaveTask_, 0));
}

void ProjectCommands::scheduleAutoSave() {
    // Clamped to at least one minute: a stored 0 or -5 gives 1, so the chain cannot fire without
    // pause. The setting is read again at each link.
    const qint64 minutes = std::max<qint64>(1, settings_.autoSaveMinutes.value());
    QPointer<ProjectCommands> self(this);
    autoSaveTask_ = appScheduler().schedule(std::chrono::minutes(minutes), [self] {
        if (!self) return;
        // This task has already fired, so its id is forgotten before the next one is stored.
        // Scheduling ahead of the tick keeps the chain going however the tick returns.
        self->autoSaveTask_ = 0;
        self->scheduleAutoSave();
        self->autoSaveTick();
    });
}

void ProjectCommands::autoSaveTick() {
    // An untitled project is never auto-saved, and nothing is saved in the middle of a drag.
    if (!settings_.autoSaveEnabled.value() || !project_.hasUnsavedChanges() || !project_.currentProjectPath() ||
        playlist_.isReordering())
        return;
    // A failed auto-save goes to the log and raises no alert; the next tick tries again while the
    // project still counts as modified.
    const bool saved = saveToCurrentFile();
    (saved ? log::line : log::error)(
        "AUTO-SAVE", log::format("%s → %s", saved ? "saved" : "FAILED",
                                 QFileInfo(*project_.currentProjectPath()).fileName().toUtf8().constData()));
}

void ProjectCommands::autoLoadDefaultProjectIfNeeded() {
    QPointer<ProjectCommands> self(this);
    // A document handed over by the system wins over the open-on-launch project, and taking it
    // here keeps it from being opened twice.
    if (const std::optional<QUrl> pending = launch_.takePendingOpenURL ? launch_.takePendingOpenURL() : std::nullopt) {
        appScheduler().schedule(std::chrono::milliseconds(0), [self, url = *pending] {
            if (!self) return;
            log::line("APP-LIFECYCLE", "Opening document given at launch: " + url.fileName().toStdString());
            if (self->launch_.addRecentProject) self->launch_.addRecentProject(url);
            self->loadAndAnnounce(url.toLocalFile());
        });
        return;
    }
    const std::optional<QString> path = settings_.resolvedProjectToOpenOnLaunch();
    if (!path) return;
    // The count is compared again when the task runs: 0 now and 1 then means a document was opened
    // in between, and the default project must not replace it.
    const int openedBefore = launch_.documentOpenCount ? launch_.documentOpenCount() : 0;
    appScheduler().schedule(std::chrono::milliseconds(0), [self, path = *path, openedBefore] {
        if (!self) return;
        if (self->launch_.documentOpenCount && self->launch_.documentOpenCount() != openedBefore) {
            log::line("OPEN-FILE",
                      "a project document was opened during launch: the open-on-launch project is not "
                      "loaded on top of it");
            return;
        }
        log::line("APP-LIFECYCLE", "Auto-loading project: " + QFileInfo(path).fileName().toStdString());
        self->project_.loadProject(path, self->playlist_, [self, path](bool opened) {
            if (!self) return;
            if (!opened) {
                reportFailedOpen(self->player_, self->project_, false);
                return;
            }
            if (self->launch_.addRecentProject) self->launch_.addRecentProject(QUrl::fromLocalFile(path));
            self->forgetUndoAndAnnounce();
        });
    });
}

// Answers synchronously because the quit waits on the result. Cancelling, dismissing the save
// panel or a failed write all give false and keep the application running.
bool ProjectCommands::confirmQuit() {
    if (!hasWorkToLose()) return true;
    const QuitChoice choice = dialogs_.askToSaveBeforeQuit(
        saveChangesMessage(),
        QStringLiteral("The project has unsaved playlist changes. If you quit without saving, they’ll be lost."));
    if (choice == QuitChoice::quitWithoutSaving) return true;
    if (choice != QuitChoice::saveAndQuit) return false;
    if (project_.currentProjectPath()) return saveToCurrentFile();
    ProjectSavePanelRequest request;
    request.title = QStringLiteral("Save Project");
    request.proposedFileName = kUntitled + QLatin1Char('.') + ProjectManager::fileExtension;
    request.allowedExtensions = ProjectManager::projectExtensions();
    const std::optional<QString> path = dialogs_.chooseQuitSaveLocation(request);
    if (!path) return false;
    // The project takes its name from the file without its last suffix: a file called "Show.v2"
    // plus the project extension becomes "Show.v2".
    return project_.saveProject(QFileInfo(*path).completeBaseName(), playlist_, *path);
}

}  // namespace orvelo
