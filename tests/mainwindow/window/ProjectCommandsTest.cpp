// The window's project commands against a temporary folder: saving with and without the
// panel, the panel dismissed, auto-save, Open, Open Recent and New with the offer to save
// unsaved work first, the project opened at launch, and the quit confirmation.

#include "mainwindow/window/ProjectCommands.h"

#include "AnswerUnlessDone.h"
#include "AnsweringProjectDialogs.h"
#include "ManualTime.h"
#include "Patience.h"
#include "StallingFuseFile.h"
#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"

#include "../../player/PlayerWorld.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

// Runs the window's project commands with scripted dialogs, hand-driven time and real files in a
// temporary folder. A command reads the playlist and the project, may ask a dialog for a path or a
// choice, and shows its outcome in the player's error message, the recent list, the log or the
// file on disk. Parts of a save or an open finish on later main-loop turns or on a reader thread,
// so tests call settle() or wait for a visible result before they check. Setting the modified flag
// by hand after such a save has settled keeps the save's own bookkeeping from clearing it again.
class ProjectCommandsTest : public testing::Test {
protected:
    ProjectCommandsTest() {
        // The playlist and the stack are tied together as the window has them, so that opening a
        // project can be seen to empty the undo history.
        playlist.setUndoStack(&undoStack);
        // Starts without a message, so a later has_value() tells only of what the test itself
        // caused.
        player.setErrorMessage(std::nullopt);
    }

    // Called while project is being constructed, so it may use only members declared before it:
    // the folder, the world and the dialogs.
    ProjectServices projectServices() {
        ProjectServices services;
        services.settings = &world.settings;
        services.isPairedBackup = [] { return false; };
        services.documentsFolder = folder.path();
        services.savePanel = dialogs.savePanel();
        return services;
    }

    PlaylistItem clipRow(const QString& name) {
        const QString path = folder.filePath(name);
        // Creates an empty file, so the row points at something that exists. It holds no video,
        // which is enough for saving and loading rows.
        QFile(path).open(QIODevice::WriteOnly);
        return PlaylistItem(QUrl::fromLocalFile(path));
    }

    // Two rows, added as an edit would: the project is modified.
    void fillPlaylist() {
        playlist.setItems({clipRow("intro.mov"), clipRow("main.mov")});
        project.setHasUnsavedChanges(true);
    }

    // Settings, then the playlist, arrive on later main-loop turns.
    void settle() {
        // processEvents() handles what is already queued and does not wait. Five turns cover
        // chains of posted calls, but not a result still being made on the reader thread; that
        // needs qWaitFor.
        for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    }

    // Declared first, so it is in place before the player, the project and the commands are built,
    // and outlives them all.
    test::ManualTime time;
    QTemporaryDir folder;
    test::PlayerWorld world;
    test::AnsweringProjectDialogs dialogs;
    QUndoStack undoStack;
    PlaylistManager playlist;
    // Must stay below folder, world and dialogs, which projectServices() reads to build its
    // argument.
    ProjectManager project{projectServices()};
    VideoPlayer player{world.services()};
    QList<QUrl> recent;
    std::optional<QUrl> pendingOpen;
    int documentOpenCount = 0;
    // Opening a project forgets a lost Primary/Backup pairing's notice.
    int lostNoticeClears = 0;
    // Holds references to the members above and callbacks into this fixture. As the last member it
    // is built after them and destroyed before them. Taking the pending document also empties
    // pendingOpen, so one document is handed out once.
    ProjectCommands commands{playlist,
                             project,
                             player,
                             world.settings,
                             dialogs,
                             ProjectLaunchServices{
                                 .takePendingOpenURL = [this] { return std::exchange(pendingOpen, std::nullopt); },
                                 .documentOpenCount = [this] { return documentOpenCount; },
                                 .addRecentProject = [this](const QUrl& url) { recent.append(url); },
                                 .clearLostNotice = [this] { ++lostNoticeClears; },
                             }};
};

TEST_F(ProjectCommandsTest, SaveAsksForAFileOnceThenWritesInPlaceAndADismissedPanelShowsNothing) {
    fillPlaylist();
    commands.saveProject();  // untitled: the panel, here dismissed
    // The panel is offered a file name made from "Untitled", as the project has no name yet.
    EXPECT_EQ(dialogs.savePanelRequests, QStringList{"Untitled.orvelo"});
    EXPECT_FALSE(player.errorMessage().has_value()) << "a dismissed panel is not a failed save";
    EXPECT_TRUE(project.hasUnsavedChanges());

    dialogs.savePanelAnswer = folder.filePath("Gala.orvelo");
    commands.saveProject();
    settle();
    EXPECT_TRUE(QFile::exists(folder.filePath("Gala.orvelo")));
    EXPECT_EQ(project.currentProjectName(), "Gala");
    EXPECT_FALSE(player.errorMessage().has_value());

    project.setHasUnsavedChanges(true);
    commands.saveProject();  // titled: written in place, no panel
    settle();
    // Still the two requests from above, one dismissed and one answered. A third would mean that a
    // titled project was asked for its place again.
    EXPECT_EQ(dialogs.savePanelRequests.size(), 2);
    EXPECT_FALSE(project.hasUnsavedChanges());

    commands.saveProjectAs();  // always the panel
    // The name on offer is now the project's own, not "Untitled".
    EXPECT_EQ(dialogs.savePanelRequests.last(), "Gala.orvelo");
}

TEST_F(ProjectCommandsTest, AFailedWriteFromTheMenusSaysSo) {
    fillPlaylist();
    // The panel gives an answer, but its folder does not exist, so the failure comes from the
    // write and not from a dismissal.
    dialogs.savePanelAnswer = folder.filePath("missing-folder/Gala.orvelo");
    commands.saveProjectAs();
    EXPECT_EQ(player.errorMessage(), "Failed to save project");

    // The same failure again shows again.
    int announced = 0;
    // Counts only changes that leave a message standing. The second failure has the same text as
    // the first, so it must still raise a change to be shown; clearing the message on the way is
    // not counted.
    QObject::connect(&player, &VideoPlayer::errorMessageChanged, [&] { announced += player.errorMessage() ? 1 : 0; });
    commands.saveProjectAs();
    EXPECT_EQ(announced, 1);
}

TEST_F(ProjectCommandsTest, AutoSaveWritesOnlyATitledModifiedProjectAtItsInterval) {
    world.settings.autoSaveMinutes.set(0);  // below one minute: every minute
    world.settings.autoSaveEnabled.set(true);
    fillPlaylist();
    commands.reconfigureAutoSaveTimer();
    log::Recorder recorder;
    // One second past the 60 s interval, so a tick has been due and has found the project
    // untitled.
    time.advance(61s);
    EXPECT_TRUE(recorder.linesTagged("[AUTO-SAVE]").empty()) << "an untitled project is never auto-saved";

    dialogs.savePanelAnswer = folder.filePath("Gala.orvelo");
    commands.saveProjectAs();
    settle();
    commands.reconfigureAutoSaveTimer();  // a new interval starts afresh
    project.setHasUnsavedChanges(true);
    // Counted from the restart above: 59 s fall short of the interval, and two more make 61 s,
    // just past the tick at 60 s.
    time.advance(59s);
    EXPECT_TRUE(recorder.linesTagged("[AUTO-SAVE]").empty());
    time.advance(2s);
    settle();
    EXPECT_EQ(recorder.linesTagged("[AUTO-SAVE]"), std::vector<std::string>{"[AUTO-SAVE] saved → Gala.orvelo"});
    EXPECT_FALSE(project.hasUnsavedChanges());

    // This brings the count to 121 s and takes in the tick at 120 s, which must write nothing as
    // the flag is down.
    time.advance(60s);  // nothing changed since
    EXPECT_EQ(recorder.linesTagged("[AUTO-SAVE]").size(), 1u);

    QFile::remove(folder.filePath("Gala.orvelo"));
    QDir(folder.path()).mkdir("Gala.orvelo");  // the file cannot be written any more
    project.setHasUnsavedChanges(true);
    // At 181 s the tick due at 180 s finds a folder where the file was. The failure goes to the
    // log alone, so no box interrupts a running show.
    time.advance(60s);
    EXPECT_EQ(recorder.linesTagged("[AUTO-SAVE]").back(), "[AUTO-SAVE] FAILED → Gala.orvelo");
    EXPECT_FALSE(player.errorMessage().has_value()) << "a failed auto-save shows nothing";

    world.settings.autoSaveEnabled.set(false);
    commands.reconfigureAutoSaveTimer();
    EXPECT_FALSE(commands.autoSaveRunning());
}

TEST_F(ProjectCommandsTest, OpenRecentAddsTheFileFirstAndNewStartsAfresh) {
    fillPlaylist();
    dialogs.savePanelAnswer = folder.filePath("Gala.orvelo");
    commands.saveProjectAs();
    settle();
    const QUrl gala = QUrl::fromLocalFile(folder.filePath("Gala.orvelo"));

    // The project has just been saved, so nothing is lost and the new project starts without a
    // question.
    commands.newProject();
    EXPECT_TRUE(playlist.items().isEmpty());
    EXPECT_FALSE(project.currentProjectName().has_value());
    EXPECT_FALSE(project.hasUnsavedChanges());

    const QUrl gone = QUrl::fromLocalFile(folder.filePath("gone.orvelo"));
    log::Recorder recorder;
    commands.openRecentProject(gone);
    EXPECT_EQ(recent, QList<QUrl>{gone}) << "added before knowing whether it loads";
    // This failure is kept out of the error message, so the log line is the only sign that the
    // load has ended.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto lines = recorder.lines();
            return std::any_of(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.starts_with("Failed to load project"); });
        },
        10000));
    EXPECT_FALSE(player.errorMessage().has_value()) << "a recent item that fails to load shows nothing";

    playlist.setItems({clipRow("other.mov")});
    // An undo step that belongs to the old playlist. Left on the stack, it would be applied to
    // rows of another project.
    undoStack.push(new QUndoCommand(QStringLiteral("Rename")));
    // The counter runs through the whole test, so the open is measured by the difference it makes.
    const int clearsBefore = lostNoticeClears;
    commands.openRecentProject(gala);
    ASSERT_TRUE(QTest::qWaitFor([&] { return project.currentProjectName() == "Gala"; }, 10000));
    EXPECT_EQ(lostNoticeClears, clearsBefore + 1);
    EXPECT_EQ(recent.last(), gala);
    ASSERT_EQ(playlist.items().size(), 2);
    EXPECT_EQ(project.currentProjectName(), "Gala");
    EXPECT_EQ(undoStack.count(), 0) << "undo never crosses a project boundary";
}

TEST_F(ProjectCommandsTest, OpenFromThePanelSelectsTheFirstRowOrSaysItFailed) {
    fillPlaylist();
    dialogs.savePanelAnswer = folder.filePath("Gala.orvelo");
    commands.saveProjectAs();
    settle();
    commands.newProject();

    // No answer stands for a dismissed panel, which must end the command before anything is read.
    dialogs.openAnswer = std::nullopt;
    commands.openProject();
    EXPECT_FALSE(player.errorMessage().has_value()) << "a dismissed open panel does nothing";

    QFile broken(folder.filePath("broken.orvelo"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a project");
    broken.close();
    dialogs.openAnswer = broken.fileName();
    commands.openProject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.errorMessage().has_value(); }, 10000));
    EXPECT_EQ(player.errorMessage(), "Failed to open project");
    // Unlike Open Recent, which adds the file before it is read, the panel's open adds it only
    // after a successful load.
    EXPECT_TRUE(recent.isEmpty());

    dialogs.openAnswer = folder.filePath("Gala.orvelo");
    const int clearsBefore = lostNoticeClears;
    commands.openProject();
    // The recent list is filled by the open's completion, so it serves as the sign that the rows
    // have arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recent.isEmpty(); }, 10000));
    EXPECT_EQ(lostNoticeClears, clearsBefore + 1);
    EXPECT_EQ(recent, QList<QUrl>{QUrl::fromLocalFile(folder.filePath("Gala.orvelo"))});
    ASSERT_EQ(playlist.items().size(), 2);
    EXPECT_EQ(playlist.selectedIndex(), 0);
}

// A project document on a drive or share that stopped answering, opened each way the window
// opens one: the window stays live while its read waits, and at the read deadline its error
// message names the file and says what to do, while the project on screen stays as it was;
// what the read brings back once the mount answers again is dropped.
TEST_F(ProjectCommandsTest, ADocumentWhoseDriveDoesNotAnswerIsReportedAtTheReadDeadline) {
    fillPlaylist();
    dialogs.savePanelAnswer = folder.filePath("Gala.orvelo");
    commands.saveProjectAs();
    settle();
    // The process id keeps the name apart from that of another run of the tests on the same
    // machine.
    const std::string name = "Tour-" + std::to_string(::getpid()) + ".orvelo";
    // Presents the saved project's bytes under a new name on a mount whose reads can be held back.
    // Where such a mount cannot be made, the test is skipped, not failed.
    engine::test::StallingFuseFile mounted(folder.filePath("Gala.orvelo").toStdString(), name);
    if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
    const QString path = QString::fromStdString(mounted.path());
    const QUrl url = QUrl::fromLocalFile(path);
    // From here on reads of the mounted file wait until release(), which the test calls only after
    // all three ways have been tried.
    mounted.stall();

    const struct {
        const char* name;
        std::function<void()> open;
    } ways[] = {
        {"File, Open",
         [&] {
             dialogs.openAnswer = path;
             commands.openProject();
         }},
        {"Open Recent", [&] { commands.openRecentProject(url); }},
        {"a document handed over at launch",
         [&] {
             pendingOpen = url;
             commands.autoLoadDefaultProjectIfNeeded();
             time.advance(0ms);  // the launch opens it on the next turn
         }},
    };
    // Reads from earlier passes are still waiting, so each pass looks for the count to rise above
    // the last one and not merely above zero.
    int readsBefore = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Clears the previous pass's message, which would otherwise pass for an early report in
        // this one.
        player.setErrorMessage(std::nullopt);
        // Carries the release as a way out: an open that blocked this thread on the file would end
        // in the failed done() check below and not in a hang.
        test::AnswerUnlessDone answer([&mounted] { mounted.release(); });
        way.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return mounted.readsWaiting() > readsBefore; }, 10000))
            << "the document was never read";
        ASSERT_FALSE(answer.done()) << "the open waited for the file on the main thread";
        readsBefore = mounted.readsWaiting();

        // With a limit of 10 s this stops at 9.999 s. The next step adds 1.001 s and reaches 11 s:
        // the first look at 1 s plus the full limit.
        time.advance(ProjectManager::kReadTimeLimit - 1ms);
        settle();
        EXPECT_FALSE(player.errorMessage().has_value()) << "nothing is said before the deadline";
        // The drive is looked at every tenth of the limit: the open it answered was seen at
        // the first look, and the limit runs from there.
        time.advance(ProjectManager::kReadTimeLimit / 10 + 1ms);
        EXPECT_EQ(player.errorMessage(),
                  QStringLiteral("Failed to open project: \u201c%1\u201d is not responding: a read got no answer "
                                 "within 10 s. Check that its drive or network share responds, then open it again.")
                      .arg(QString::fromStdString(name)));
        // The name, the path and the rows are checked together, because an open given up halfway
        // must not have replaced any of them.
        EXPECT_EQ(project.currentProjectName(), "Gala");
        EXPECT_EQ(project.currentProjectPath(), folder.filePath("Gala.orvelo"));
        EXPECT_EQ(playlist.items().size(), 2);
    }

    mounted.release();
    // Real time, not the manual clock: the released reads end on other threads and need a moment
    // to post their late results.
    QTest::qWait(200);
    settle();
    EXPECT_EQ(project.currentProjectName(), "Gala") << "a late answer opens nothing";
    EXPECT_EQ(playlist.items().size(), 2);
}

// The deadline times the drive, not the work after it: a document read whole opens however
// long its decoding and rows take (here the main loop takes the result only after twice the
// limit has passed).
TEST_F(ProjectCommandsTest, ADocumentReadWholeIsNotGivenUpWhileItIsDecoded) {
    fillPlaylist();
    dialogs.savePanelAnswer = folder.filePath("Gala.orvelo");
    commands.saveProjectAs();
    settle();
    // Empties the name and the rows, so that finding "Gala" below can only come from this open.
    commands.newProject();
    settle();

    commands.openRecentProject(QUrl::fromLocalFile(folder.filePath("Gala.orvelo")));
    // Without turning the main loop: the reader thread reads, decodes and posts its result.
    std::this_thread::sleep_for(3s);
    // Moves the clock 20 s on while the finished result still waits in the main loop's queue. A
    // deadline that ran until the result was taken would give the document up here.
    time.advance(2 * ProjectManager::kReadTimeLimit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return project.currentProjectName() == "Gala"; }, test::kPatienceMs));
    EXPECT_FALSE(player.errorMessage().has_value());
    EXPECT_EQ(playlist.items().size(), 2);
}

// A link to an endless device handed over at launch is refused at once, and the window says
// why although a failed launch open otherwise shows nothing.
TEST_F(ProjectCommandsTest, AFileThatIsNoProjectHandedOverAtLaunchIsReportedAtOnce) {
    fillPlaylist();
    dialogs.savePanelAnswer = folder.filePath("Gala.orvelo");
    commands.saveProjectAs();
    settle();
    const QString path = folder.filePath("z.orvelo");
    // Reading /dev/zero does not come to an end, so the file has to be refused for what it is,
    // before its content is read.
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(path).constData()), 0);

    pendingOpen = QUrl::fromLocalFile(path);
    commands.autoLoadDefaultProjectIfNeeded();
    // The launch only schedules the open. Advancing by nothing runs what is due on the next turn.
    time.advance(0ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.errorMessage().has_value(); }, test::kPatienceMs));
    EXPECT_EQ(player.errorMessage(),
              "Failed to open project: \u201cz.orvelo\u201d is a device, not a project file, so "
              "it was not opened. Open a project document saved by ORVELO.");
    // The refusal leaves the saved project and its two rows on screen.
    EXPECT_EQ(project.currentProjectName(), "Gala");
    EXPECT_EQ(playlist.items().size(), 2);
}

TEST_F(ProjectCommandsTest, AtLaunchADocumentWinsOverTheOpenOnLaunchProject) {
    fillPlaylist();
    dialogs.savePanelAnswer = folder.filePath("Gala.orvelo");
    commands.saveProjectAs();
    settle();
    commands.newProject();
    // Both settings are needed: the mode asks for a fixed project at launch, and the path says
    // which.
    world.settings.projectOpenMode.set(ProjectOpenMode::specific);
    world.settings.autoOpenProjectPath.set(folder.filePath("Gala.orvelo"));

    log::Recorder recorder;
    // The load is scheduled here but does not run until the time advances, which leaves the gap
    // where a document can come in.
    commands.autoLoadDefaultProjectIfNeeded();
    ++documentOpenCount;  // a document arrives before the load runs
    time.advance(1ms);
    EXPECT_TRUE(
        recorder.contains("[OPEN-FILE] a project document was opened during launch: the open-on-launch "
                          "project is not loaded on top of it"));
    EXPECT_TRUE(playlist.items().isEmpty());

    // Nothing arrives between this call and its turn, so the same setting now loads the project:
    // only a change in the count during the wait holds it back, not a count above zero.
    commands.autoLoadDefaultProjectIfNeeded();
    time.advance(1ms);
    // The document is read on a worker; its rows arrive on a later turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return playlist.items().size() == 2; }, 10000));
    EXPECT_TRUE(recorder.contains("[APP-LIFECYCLE] Auto-loading project: Gala.orvelo"));

    commands.newProject();
    recent.clear();
    // The open-on-launch setting still names a project, so this shows that a document handed over
    // is the one that gets opened.
    pendingOpen = QUrl::fromLocalFile(folder.filePath("Gala.orvelo"));
    commands.autoLoadDefaultProjectIfNeeded();
    time.advance(1ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recent.size() == 1; }, 10000)) << "the open's completion adds it";
    EXPECT_TRUE(recorder.contains("[APP-LIFECYCLE] Opening document given at launch: Gala.orvelo"));
    // Taken out as it was opened, so a second launch call would not find it again.
    EXPECT_FALSE(pendingOpen.has_value());
}

// A state of the project and whether it must raise the question. In the cases below, asked is true
// when ask and modified hold and the project has a title or rows. A titled project without rows
// still asks, since saving would change its file.
struct SaveQuestionCase {
    const char* name;
    bool ask;
    bool modified;
    bool titled;
    bool rows;
    bool asked;
};

// The same rule as the quit's: a question only when work would be lost, and "Cancel"
// leaves everything as it was.
TEST_F(ProjectCommandsTest, NewOpenAndOpenRecentAskFirstOnlyWhenWorkWouldBeLost) {
    const SaveQuestionCase cases[] = {
        {"asking off", false, true, true, true, false},          {"nothing changed", true, false, true, true, false},
        {"untitled and empty", true, true, false, false, false}, {"untitled with rows", true, true, false, true, true},
        {"titled and empty", true, true, true, false, true},     {"titled with rows", true, true, true, true, true},
    };
    // No such file is made. Open Recent adds its entry before reading, so the recent list shows
    // whether the command went ahead even though the load fails.
    const QUrl elsewhere = QUrl::fromLocalFile(folder.filePath("Elsewhere.orvelo"));
    const struct {
        const char* name;
        // Each command has its own sign of having gone ahead: New leaves no rows and no path, Open
        // has asked for a file, and Open Recent has added its entry.
        std::function<void()> run;
        std::function<bool()> wentAhead;
        bool takesPendingDocument;
    } commandsToRun[] = {
        {"new", [&] { commands.newProject(); },
         [&] { return playlist.items().isEmpty() && !project.currentProjectPath(); }, false},
        {"open", [&] { commands.openProject(); }, [&] { return dialogs.openRequests > 0; }, false},
        {"open recent", [&] { commands.openRecentProject(elsewhere); }, [&] { return recent.contains(elsewhere); },
         true},
    };
    // With Cancel as the standing answer, a command that asked must not go ahead, so one
    // comparison with asked covers both outcomes.
    dialogs.saveChangesAnswer = SaveChangesChoice::cancel;
    for (const auto& command : commandsToRun) {
        for (const SaveQuestionCase& c : cases) {
            SCOPED_TRACE(std::string(command.name) + ": " + c.name);
            // The reset calls the playlist and the project directly and not through the commands,
            // which could ask the very question being counted.
            playlist.clear();
            project.newProject();
            if (c.rows) playlist.setItems({clipRow("intro.mov")});
            // Saved after the rows are set and before the flag is. The save finishes its
            // bookkeeping in settle(), and a flag raised earlier would be cleared by it.
            if (c.titled) project.saveProject("Gala", playlist, folder.filePath("Gala.orvelo"));
            settle();
            project.setHasUnsavedChanges(c.modified);
            world.settings.askBeforeQuitUnsaved.set(c.ask);
            dialogs.saveChangesQuestions.clear();
            dialogs.openRequests = 0;
            recent.clear();
            pendingOpen = elsewhere;  // a document the system asked to open at launch

            command.run();
            settle();
            EXPECT_EQ(dialogs.saveChangesQuestions.size(), c.asked ? 1 : 0);
            EXPECT_EQ(command.wentAhead(), !c.asked);
            // Open Recent drops the pending launch document even when its question is cancelled,
            // while New and Open leave it waiting. The check covers asked and unasked cases alike.
            EXPECT_EQ(pendingOpen.has_value(), !command.takesPendingDocument)
                << "the launch never opens a document behind the question";
            if (c.asked) {
                EXPECT_EQ(playlist.items().size(), c.rows ? 1 : 0);
                EXPECT_TRUE(project.hasUnsavedChanges());
            }
        }
    }
    // The double records a question as its title and its text with a bar between them.
    EXPECT_EQ(dialogs.saveChangesQuestions.value(0),  // the last case's
              "Save changes to “Gala”?|The project has unsaved playlist changes. If you don’t save, "
              "they’ll be lost.");
}

// Reads a project file as the open command would.
int rowsInFile(const QString& path) {
    // A manager and a playlist of its own, so reading the file back does not disturb the project
    // under test.
    ProjectManager reader{ProjectServices{}};
    PlaylistManager rows;
    std::optional<bool> opened;
    reader.loadProject(path, rows, [&opened](bool result) { opened = result; });
    // A load that fails or does not report within 10 s gives -1, which cannot be mistaken for a
    // row count, not even for an empty project's 0.
    if (!QTest::qWaitFor([&] { return opened.has_value(); }, 10000) || !*opened) return -1;
    return int(rows.items().size());
}

TEST_F(ProjectCommandsTest, SaveBeforeNewWritesFirstAndAFailedOrDismissedSaveKeepsTheWork) {
    const QString gala = folder.filePath("Gala.orvelo");
    // The file starts with one row and the playlist then goes to two. Finding two rows in the file
    // later proves that the save ran before New emptied the list.
    playlist.setItems({clipRow("intro.mov")});
    project.saveProject("Gala", playlist, gala);
    settle();
    playlist.setItems({clipRow("intro.mov"), clipRow("main.mov")});
    project.setHasUnsavedChanges(true);
    dialogs.saveChangesAnswer = SaveChangesChoice::save;

    commands.newProject();  // titled: written in place, then the new project
    settle();
    EXPECT_EQ(rowsInFile(gala), 2);
    EXPECT_TRUE(playlist.items().isEmpty());
    // Part of a save ends on a later turn, after New has already run. If it still applied then,
    // the empty project would take the name and path of the one just left.
    EXPECT_FALSE(project.currentProjectName().has_value()) << "the save's bookkeeping does not rename the new project";
    EXPECT_FALSE(project.currentProjectPath().has_value());
    EXPECT_FALSE(project.hasUnsavedChanges());

    // Untitled: the save panel. Dismissed, or the write failing, the New does not happen.
    const struct {
        const char* name;
        std::optional<QString> panelAnswer;
        std::optional<QString> error;
        bool newProject;
    } panels[] = {
        {"dismissed", std::nullopt, std::nullopt, false},
        {"failed write", folder.filePath("missing-folder/Late.orvelo"), "Failed to save project", false},
        {"saved", folder.filePath("Late.orvelo"), std::nullopt, true},
    };
    for (const auto& panel : panels) {
        SCOPED_TRACE(panel.name);
        player.setErrorMessage(std::nullopt);
        // The project stays untitled through the first two cases, so the panel is asked each time.
        playlist.setItems({clipRow("intro.mov")});
        project.setHasUnsavedChanges(true);
        dialogs.savePanelAnswer = panel.panelAnswer;
        commands.newProject();
        settle();
        EXPECT_EQ(player.errorMessage(), panel.error);
        EXPECT_EQ(playlist.items().isEmpty(), panel.newProject);
        EXPECT_EQ(project.hasUnsavedChanges(), !panel.newProject);
    }
    // The row was written before the list was emptied, and the new project did not take the name
    // "Late".
    EXPECT_EQ(rowsInFile(folder.filePath("Late.orvelo")), 1);
    EXPECT_FALSE(project.currentProjectName().has_value());
}

TEST_F(ProjectCommandsTest, ARequestWhileTheQuestionIsOpenTakesItsPlace) {
    fillPlaylist();
    dialogs.savePanelAnswer = folder.filePath("Gala.orvelo");
    commands.saveProjectAs();
    settle();
    project.setHasUnsavedChanges(true);
    // The double keeps the callback instead of answering, which leaves the question open while a
    // second request comes in.
    dialogs.holdSaveChangesAnswer = true;

    commands.newProject();
    commands.openRecentProject(QUrl::fromLocalFile(folder.filePath("Gala.orvelo")));  // handed over meanwhile
    EXPECT_EQ(dialogs.saveChangesQuestions.size(), 1) << "one question at a time";
    ASSERT_TRUE(dialogs.heldSaveChangesAnswer);
    // The exchange empties the slot before the callback runs, so a question raised from inside it
    // would find the slot free.
    std::exchange(dialogs.heldSaveChangesAnswer, nullptr)(SaveChangesChoice::dontSave);
    settle();
    EXPECT_EQ(recent, QList<QUrl>{QUrl::fromLocalFile(folder.filePath("Gala.orvelo"))});
    EXPECT_EQ(playlist.items().size(), 2) << "the latest request ran, the New did not";

    // The flag is raised again so that the next request has something to lose and must ask.
    project.setHasUnsavedChanges(true);
    commands.newProject();
    std::exchange(dialogs.heldSaveChangesAnswer, nullptr)(SaveChangesChoice::cancel);
    commands.newProject();
    // One question for the first pair of requests, one that was cancelled and one after it make
    // three. A cancelled question must not be taken as still open.
    EXPECT_EQ(dialogs.saveChangesQuestions.size(), 3) << "after an answer the next request asks again";
}

// The state before quitting, the scripted answer and the outcome. In the cases below, alert
// follows the same rule as for New and Open, and quits is false only where the alert was shown and
// cancelled.
struct QuitCase {
    const char* name;
    bool ask;
    bool modified;
    bool titled;
    bool rows;
    QuitChoice answer;
    bool alert;
    bool quits;
};

TEST_F(ProjectCommandsTest, TheQuitConfirmationAsksOnlyWhenWorkWouldBeLost) {
    // The first three cases hold Cancel as their answer and still quit, which shows that the
    // dialog was not consulted.
    const QuitCase cases[] = {
        {"asking off", false, true, true, true, QuitChoice::cancel, false, true},
        {"nothing changed", true, false, true, true, QuitChoice::cancel, false, true},
        {"untitled and empty", true, true, false, false, QuitChoice::cancel, false, true},
        {"cancel", true, true, true, true, QuitChoice::cancel, true, false},
        {"quit without saving", true, true, true, true, QuitChoice::quitWithoutSaving, true, true},
        {"save and quit, titled", true, true, true, true, QuitChoice::saveAndQuit, true, true},
    };
    dialogs.savePanelAnswer = folder.filePath("Gala.orvelo");
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.name);
        commands.newProject();
        if (c.rows) playlist.setItems({clipRow("intro.mov")});
        if (c.titled) commands.saveProjectAs();
        settle();
        // Set after settle(), because a titled case has just been saved and that save would lower
        // the flag.
        project.setHasUnsavedChanges(c.modified);
        world.settings.askBeforeQuitUnsaved.set(c.ask);
        dialogs.quitAlerts.clear();
        dialogs.quitAnswer = c.answer;
        // The answer comes back from the call itself, so a save chosen in the alert must have
        // succeeded or failed by the time it returns.
        EXPECT_EQ(commands.confirmQuit(), c.quits);
        settle();
        EXPECT_EQ(dialogs.quitAlerts.size(), c.alert ? 1 : 0);
    }
    EXPECT_FALSE(project.hasUnsavedChanges()) << "save and quit saved";
    // The alerts are cleared for each case, so this is the last one's text. Its wording speaks of
    // quitting, unlike the question asked by New and Open.
    EXPECT_EQ(dialogs.quitAlerts.value(0),
              "Save changes to “Gala”?|The project has unsaved playlist changes. If you "
              "quit without saving, they’ll be lost.");
}

TEST_F(ProjectCommandsTest, SaveAndQuitOfAnUntitledProjectAsksWhereAndADismissKeepsRunning) {
    commands.newProject();
    playlist.setItems({clipRow("intro.mov")});
    project.setHasUnsavedChanges(true);
    dialogs.quitAnswer = QuitChoice::saveAndQuit;
    // No file has been chosen for the quit's own save panel yet, which counts as dismissed.
    // Quitting here would lose the row, so the answer is no.
    EXPECT_FALSE(commands.confirmQuit());
    // Takes the part before the first bar, which is the alert's title.
    EXPECT_EQ(dialogs.quitAlerts.value(0).section('|', 0, 0), "Save changes to “Untitled”?");
    // The quit's panel is recorded apart from the menu's, as its title and the proposed file name.
    EXPECT_EQ(dialogs.quitSaveRequests, QStringList{"Save Project|Untitled.orvelo"});

    dialogs.quitSaveAnswer = folder.filePath("Late.orvelo");
    EXPECT_TRUE(commands.confirmQuit());
    // Checked without settle(): the program may end once confirmQuit() returns true, so the file
    // has to be on disk by then.
    EXPECT_TRUE(QFile::exists(folder.filePath("Late.orvelo")));
}

}  // namespace
}  // namespace orvelo
