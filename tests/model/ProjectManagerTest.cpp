// Saving and opening projects: the round trip of every field, the deferred updates, the
// settings that travel, saves that fail without touching the earlier file, and files that
// are refused for what they are or how large they are.
#include "model/ProjectManager.h"

#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsRegistry.h"

#include "../settings/SettingsTestStore.h"
#include "FaultyDisk.h"
#include "Patience.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace orvelo {
namespace {

// A file that cannot be opened reads as an empty array, just like an empty file, so callers learn
// of a failure only by comparing or decoding the bytes.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A FIFO with a live writer that keeps it full until the case ends: it holds the pipe open
// for reading itself, so the writer is there before the project is opened. The writer stops
// after twice the largest document, so that a reader that reads it whole fails the case
// rather than filling the machine's memory.
class EndlessFifoWriter {
public:
    // The read end is opened non-blocking, so it returns at once although no writer exists yet. It
    // also gives the writer thread a reader: a non-blocking open for writing fails with ENXIO
    // while a FIFO has none.
    explicit EndlessFifoWriter(const QString& path)
        : holder_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
          writer_([this, path] { write(path); }) {}
    // The order matters: the flag ends the write loop, the join waits for the thread to leave it,
    // and only then is the read end closed, so the pipe does not lose this reader while the thread
    // may still be writing.
    ~EndlessFifoWriter() {
        stop_ = true;
        writer_.join();
        if (holder_ >= 0) ::close(holder_);
    }

private:
    void write(const QString& path) {
        // SIGPIPE is blocked for this thread alone. If the last reader went away, write() would
        // then return -1 with EPIPE and end the loop, where the signal's default action would kill
        // the whole test process.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const QByteArray chunk(64 * 1024, '[');
        qint64 written = 0;
        while (fd >= 0 && !stop_ && written < 2 * ProjectManager::kMaxDocumentBytes) {
            const ssize_t put = ::write(fd, chunk.constData(), size_t(chunk.size()));
            if (put > 0) {
                // A non-blocking write may take only part of the chunk, so the bytes actually
                // accepted are counted, not the chunk size.
                written += put;
            } else if (errno == EAGAIN) {
                // The pipe is full. Waiting at most 10 ms for room avoids a busy loop and still
                // lets the thread notice stop_ soon when nobody reads.
                pollfd full{fd, POLLOUT, 0};
                ::poll(&full, 1, 10);
            } else {
                break;
            }
        }
        if (fd >= 0) ::close(fd);
    }

    // Members are initialised in the order they are declared, so the read end and the flag exist
    // before the thread starts using them. Keep writer_ last.
    const int holder_;
    std::atomic<bool> stop_{false};
    std::thread writer_;
};

// Gives each case its own folders, settings store, playlist and manager. The outside services are
// replaced by members that a case can set or inspect: pairedBackup, panelAnswer and panelRequests.
class ProjectManagerTest : public ::testing::Test {
protected:
    ProjectManagerTest() {
        // Probing stands in for the engine: every existing movie reads as 25 fps, 100 frames.
        setMetadataProbe([](const QString& path) {
            // The numbers agree with each other: 100 frames at 25 fps last 4 seconds. The version
            // is a new UUID at each reading, so two readings of the same file differ there and
            // comparisons have to level it first.
            VideoFileInfo info;
            info.filename = path.section('/', -1);
            info.width = 1280;
            info.height = 720;
            info.frameRate = 25;
            info.totalFrames = 100;
            info.duration = 4;
            info.fileInfoVersion = QUuid::createUuid().toString();
            return info;
        });
        ProjectServices services;
        services.registry = &registry;
        services.settingsSync = &sync;
        services.settings = &settings;
        // Asked through a lambda instead of copied, so a case can change pairedBackup after the
        // manager has been built.
        services.isPairedBackup = [this] { return pairedBackup; };
        services.documentsFolder = documents.path();
        // Answers inside the call itself, with no main-loop turn between request and answer, so a
        // cancelled or saved outcome can be checked as soon as saveProjectWithPanel returns.
        services.savePanel = [this](const ProjectSavePanelRequest& request, auto done) {
            panelRequests.append(request);
            done(panelAnswer);
        };
        manager = std::make_unique<ProjectManager>(services);
    }
    // The probe is set outside the fixture and its objects, so it has to be cleared here or it
    // would stay in place for later tests.
    ~ProjectManagerTest() override { setMetadataProbe({}); }

    // Opens the project and turns the main loop until its rows are listed and read again.
    bool open(const QString& path, PlaylistManager& into) {
        std::optional<bool> opened;
        manager->loadProject(path, into, [&opened](bool result) { opened = result; });
        // The callback's answer alone is not enough, because files may still be being read after
        // it. On a timeout settled is false, and the short circuit below then keeps an empty
        // optional from being dereferenced.
        const bool settled =
            QTest::qWaitFor([&] { return opened.has_value() && !manager->isReadingFiles(); }, test::kPatienceMs);
        return settled && *opened;
    }

    // Creates the file in the media folder and returns its path. Only a .png gets real content, an
    // 8 by 8 image; anything else is an empty file, enough for it to exist, since the readings
    // come from the probe.
    QString mediaFile(const QString& name) {
        const QString path = media.filePath(name);
        if (name.endsWith(".png"))
            QImage(8, 8, QImage::Format_RGB32).save(path);
        else
            QFile(path).open(QIODevice::WriteOnly);
        return path;
    }

    // Every row kind with every field set away from its default.
    void fillEveryKindOfRow() {
        // The resulting order is used by index below and in other cases: 0 folder, 1 opener.mov, 2
        // logo.png, 3 walk-in.wav, 4 web page, 5 missing.mov. Rows 1 to 3 go into the folder, and
        // the last file is deliberately not created.
        playlist.addFolder();
        const QUuid folder = playlist.items().first().id;
        playlist.addItems({QUrl::fromLocalFile(mediaFile("opener.mov")), QUrl::fromLocalFile(mediaFile("logo.png")),
                           QUrl::fromLocalFile(mediaFile("walk-in.wav"))},
                          folder);
        playlist.addWebPage("https://scores.example.org/live", QStringLiteral("Scores"));
        playlist.addItems({QUrl::fromLocalFile(media.filePath("missing.mov"))});
        // The rows are edited in a copy and take effect only when setItems hands them back at the
        // end.
        QList<PlaylistItem> rows = playlist.items();
        rows[0].isCollapsed = true;
        PlaylistItem& clip = rows[1];
        clip.isLooping = clip.autoplayNext = clip.autoplayFirst = clip.startInBlack = clip.clipMuted = true;
        // The in and out points and the bookmark at 42 all lie within the 100 frames the probe
        // reports.
        clip.inFrame = 10;
        clip.outFrame = 90;
        // The curly quotes and the check mark take the label outside ASCII, so the round trip
        // covers text encoding too.
        clip.bookmarks = {TimecodeBookmark{QUuid::createUuid(), 42, QStringLiteral("Cue “lights” ✓")}};
        // This gain and the durations below are exact in binary floating point, so they can be
        // compared for equality after the trip through text.
        clip.gainDB = -3.5;
        clip.transitionType = TransitionType::wipe;
        clip.transitionSeconds = 0.75;
        clip.transitionDirection = TransitionDirection::right;
        clip.ftbInSeconds = 0.5;
        clip.ftbOutSeconds = 2;
        clip.triggerTC = "10:00:00:00";
        rows[2].transitionType = TransitionType::dipToColor;
        rows[2].transitionColorHex = "FFCC00";
        // Row 2 above is a still, the one place where a stored audio link survives an open.
        rows[3].audioLinkedToPrev = true;
        rows[4].triggerTC = "10:00:05:00";
        playlist.setItems(rows);
    }

    // Declaration order is construction order: settings needs the fixture's store, registry needs
    // settings, and sync needs all three. The manager comes after them, so it is destroyed before
    // the objects whose addresses it holds.
    QTemporaryDir documents;
    QTemporaryDir media;
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    SettingsRegistry registry{settings};
    ProjectSettingsSync sync{registry, settings, fixture.store()};
    PlaylistManager playlist;
    std::unique_ptr<ProjectManager> manager;
    bool pairedBackup = false;
    QList<ProjectSavePanelRequest> panelRequests;
    // What the save panel answers: a path for a chosen file, or no value for a cancelled panel.
    std::optional<QString> panelAnswer;
};

TEST_F(ProjectManagerTest, EveryRowKindAndFieldSurvivesASaveAndAnOpen) {
    fillEveryKindOfRow();
    const QString path = documents.filePath("Round Trip.orvelo");
    ASSERT_TRUE(manager->saveProject("Round Trip", playlist, path));

    PlaylistManager reopened;
    ASSERT_TRUE(open(path, reopened));
    ASSERT_EQ(reopened.items().size(), playlist.items().size());
    for (qsizetype i = 0; i < playlist.items().size(); ++i) {
        SCOPED_TRACE(playlist.items()[i].displayName.toStdString());
        // Both rows are copied so that the fields known to differ can be levelled, after which one
        // comparison covers the whole row.
        PlaylistItem expected = playlist.items()[i];
        PlaylistItem actual = reopened.items()[i];
        // Readings are renewed on open (or empty for missing media), never carried over.
        expected.fileInfoVersion = actual.fileInfoVersion;
        expected.fileInfo.fileInfoVersion = actual.fileInfo.fileInfoVersion;
        if (expected.isFolder()) expected.url = actual.url;  // placeholders are made anew
        // A web row's metadata comes back from the document, named after the row's file.
        if (expected.kind == PlaylistItemKind::web) expected.fileInfo.filename = expected.filename;
        EXPECT_EQ(actual, expected);
    }
}

TEST_F(ProjectManagerTest, SaveWithoutLocationGoesToDocumentsAndPublishesLater) {
    playlist.addItems({QUrl::fromLocalFile(mediaFile("a.mov"))});
    manager->setHasUnsavedChanges(true);
    ASSERT_TRUE(manager->saveProject("Show", playlist, std::nullopt));
    EXPECT_TRUE(QFile::exists(documents.filePath("Show.orvelo")));
    // The file is already on disk when saveProject returns, but the name, path, unsaved flag and
    // last opened path follow on a later main-loop turn, which processEvents provides.
    EXPECT_FALSE(manager->currentProjectName());
    QCoreApplication::processEvents();
    EXPECT_EQ(manager->currentProjectName(), "Show");
    EXPECT_EQ(manager->currentProjectPath(), documents.filePath("Show.orvelo"));
    EXPECT_FALSE(manager->hasUnsavedChanges());
    EXPECT_EQ(settings.lastOpenedProjectPath.value(), documents.filePath("Show.orvelo"));
}

TEST_F(ProjectManagerTest, SaveNameCannotLeaveTheDocumentsFolder) {
    ASSERT_TRUE(manager->saveProject("../../etc/Gala", playlist, std::nullopt));
    // Each slash becomes a hyphen, so “../../etc/Gala” is saved as “..-..-etc-Gala.orvelo”. That
    // name starts with a dot, and without QDir::Hidden the listing would leave it out.
    EXPECT_EQ(QDir(documents.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"..-..-etc-Gala.orvelo"});
}

TEST_F(ProjectManagerTest, FailedSaveLeavesTheEarlierFileAndTheStateAlone) {
    fillEveryKindOfRow();
    const QString path = documents.filePath("Show.orvelo");
    ASSERT_TRUE(manager->saveProject("Show", playlist, path));
    // The first save's deferred update has to run before the flag is set below. Left pending, it
    // would clear the flag later and the final check would fail for the wrong reason.
    QCoreApplication::processEvents();
    const QByteArray before = readFile(path);
    manager->setHasUnsavedChanges(true);

    log::Recorder recorder;
    QList<PlaylistItem> rows = playlist.items();
    // NaN has no JSON form, so this save is refused while the document is being made, and the
    // message names the clip by its display name, without the extension.
    rows[1].gainDB = std::nan("");
    playlist.setItems(rows);
    EXPECT_FALSE(manager->saveProject("Show", playlist, path));
    EXPECT_EQ(recorder.lines(),
              std::vector<std::string>{"Failed to save project: clip “opener” gain is not a finite number"});

    // The gain is made valid again so that the next failure can come only from the destination.
    rows[1].gainDB = 0;
    playlist.setItems(rows);
    QDir(documents.path()).mkdir("Folder.orvelo");  // a destination that cannot be replaced
    EXPECT_FALSE(manager->saveProject("Folder", playlist, documents.filePath("Folder.orvelo")));
    EXPECT_TRUE(recorder.lines().back().starts_with("Failed to save project: "));

    // Turns the main loop before checking, so that a state update wrongly queued by a failed save
    // would show.
    QCoreApplication::processEvents();
    EXPECT_EQ(readFile(path), before);
    EXPECT_TRUE(manager->hasUnsavedChanges());
}

struct DiskFailureCase {
    const char* name;
    int rows;  // few rows stay below the 16 KiB Qt buffers before writing, many go above it
    test::DiskFault fault;
    // The system's error text; the expected log line puts the path after it in parentheses.
    const char* reason;
};

TEST_F(ProjectManagerTest, SaveOnAFailingDiskReportsTheFailureAndKeepsTheEarlierFile) {
    const DiskFailureCase cases[] = {
        {"small project, full disk", 2, test::DiskFault::full, "No space left on device"},
        {"large project, full disk", 300, test::DiskFault::full, "No space left on device"},
        {"small project, read-only folder", 2, test::DiskFault::readOnly, "Read-only file system"},
        {"large project, read-only folder", 300, test::DiskFault::readOnly, "Read-only file system"},
        {"small project, writes fail", 2, test::DiskFault::failingWrites, "Input/output error"},
        {"small project, sync fails", 2, test::DiskFault::failingSync, "Input/output error"},
        {"large project, close fails", 300, test::DiskFault::failingClose, "Input/output error"},
    };
    for (const DiskFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::FaultyDisk disk(c.fault);
        // GTEST_SKIP leaves the whole test, so the remaining cases are not tried either. Each of
        // them needs a mounted disk as well.
        if (!disk.error().isEmpty()) GTEST_SKIP() << "no disk can be mounted here: " << disk.error().toStdString();
        QList<QUrl> movies;
        // These movies are not created, since a save needs only their paths. The row count serves
        // to set the size of the document.
        for (int row = 0; row < c.rows; ++row)
            movies.append(QUrl::fromLocalFile(media.filePath(QStringLiteral("clip-%1.mov").arg(row))));
        playlist.setItems({});
        playlist.addItems(movies);
        const QString path = disk.filePath("Show.orvelo");
        ASSERT_TRUE(manager->saveProject("Show", playlist, path));
        QCoreApplication::processEvents();
        const QByteArray before = readFile(path);
        // Guards the premise of the case: two rows must stay within 16384 bytes and 300 rows must
        // exceed them. If the document format grows or shrinks past that, the row counts need
        // changing.
        ASSERT_EQ(before.size() > 16 * 1024, c.rows > 2) << before.size();
        manager->setHasUnsavedChanges(true);
        // The disk breaks only after a good save has been published and read back, so there is an
        // earlier file to keep.
        ASSERT_TRUE(disk.breakDown());

        log::Recorder recorder;
        // One more row makes the new document differ from the earlier one, so an overwritten file
        // could not pass for an untouched one.
        playlist.addItems({QUrl::fromLocalFile(media.filePath("late.mov"))});
        EXPECT_FALSE(manager->saveProject("Show", playlist, path));
        // For a full disk the line reads “Failed to save project: No space left on device (path)”.
        // Comparing the whole list also shows that a failure is logged exactly once.
        EXPECT_EQ(recorder.lines(), std::vector<std::string>{QStringLiteral("Failed to save project: %1 (%2)")
                                                                 .arg(QString::fromLatin1(c.reason), path)
                                                                 .toStdString()});
        QCoreApplication::processEvents();
        EXPECT_EQ(readFile(path), before);
        // The listing must hold the project alone, so a failed save may not leave a temporary file
        // beside it.
        EXPECT_EQ(disk.entries(), QStringList{"Show.orvelo"});
        EXPECT_TRUE(manager->hasUnsavedChanges());
    }
}

TEST_F(ProjectManagerTest, SavePanelProposesTheNameAndNamesTheProjectAfterTheChosenFile) {
    panelAnswer = std::nullopt;
    std::optional<ProjectManager::PanelSave> result;
    manager->saveProjectWithPanel(playlist, [&](ProjectManager::PanelSave outcome) { result = outcome; });
    EXPECT_EQ(result, ProjectManager::PanelSave::cancelled);
    ASSERT_EQ(panelRequests.size(), 1);
    const ProjectSavePanelRequest& request = panelRequests.first();
    EXPECT_EQ(request.title, "Save Project");
    EXPECT_EQ(request.message, "Choose a location to save your ORVELO project");
    // No project is current yet, hence “Untitled”. Once the save to Gala.orvelo has been
    // published, the last request in this case proposes that name instead.
    EXPECT_EQ(request.proposedFileName, "Untitled.orvelo");
    EXPECT_EQ(request.nameFieldLabel, "Save As:");
    EXPECT_EQ(request.prompt, "Save");
    EXPECT_EQ(request.allowedExtensions, (QStringList{"orvelo", "zkproj"}));

    panelAnswer = documents.filePath("Gala.orvelo");
    manager->saveProjectWithPanel(playlist, [&](ProjectManager::PanelSave outcome) { result = outcome; });
    EXPECT_EQ(result, ProjectManager::PanelSave::saved);
    QCoreApplication::processEvents();
    EXPECT_EQ(manager->currentProjectName(), "Gala");

    manager->saveProjectWithPanel(playlist, [](ProjectManager::PanelSave) {});
    EXPECT_EQ(panelRequests.last().proposedFileName, "Gala.orvelo");
}

TEST_F(ProjectManagerTest, OpeningAppliesSettingsFirstThenReplacesThePlaylist) {
    settings.oscPort.set(9100);
    playlist.addItems({QUrl::fromLocalFile(mediaFile("a.mov"))});
    // The file name differs from the document name, so the check on currentProjectName below shows
    // that the name comes from inside the document.
    const QString path = documents.filePath("file name.zkproj");
    ASSERT_TRUE(manager->saveProject("Document Name", playlist, path));
    // Port 9100 is in the document and 9000 is now live, so a return to 9100 can come only from
    // opening the file.
    settings.oscPort.set(9000);

    PlaylistManager other;
    other.addItems({QUrl::fromLocalFile(mediaFile("b.mov")), QUrl::fromLocalFile(mediaFile("c.mov"))});
    // Row 1 is current and selected, but the opened list has a single row. Both indices must be
    // reset to -1, or they would point past its end.
    other.setCurrentIndex(1);
    other.selectItem(1);
    QList<QString> order;
    QObject::connect(&sync, &ProjectSettingsSync::reportChanged, [&] { order << "settings"; });
    QObject::connect(&other, &PlaylistManager::itemsChanged, [&] { order << "playlist"; });

    std::optional<bool> opened;
    // Called directly instead of through open(), which turns the main loop and would hide that the
    // playlist is still untouched when loadProject returns.
    manager->loadProject(path, other, [&opened](bool result) { opened = result; });
    EXPECT_EQ(other.items().size(), 2);  // nothing changes before a later main-loop turn
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 10000));
    EXPECT_TRUE(*opened);
    EXPECT_EQ(order.first(), "settings");
    EXPECT_EQ(settings.oscPort.value(), 9100);
    EXPECT_EQ(other.items().size(), 1);
    EXPECT_EQ(other.currentIndex(), -1);
    EXPECT_EQ(other.selectedIndex(), -1);
    EXPECT_TRUE(other.selectedIndices().empty());
    EXPECT_EQ(manager->currentProjectName(), "Document Name");
    EXPECT_EQ(settings.lastOpenedProjectPath.value(), path);
}

// The rows are checked before they reach the playlist: a stored audio link stays only
// directly under a still, whose folder the audio then joins.
TEST_F(ProjectManagerTest, AnOpenedShowKeepsOnlyTheAudioLinksUnderAStill) {
    struct StoredRow {
        QString file;  // empty for the folder row
        bool linked = false;
        bool member = false;
    };
    const StoredRow stored[] = {
        {"walk-in.wav", true},  // nothing above it
        {},
        {"logo.png", false, true},
        {"logo music.wav", true},
        {"opener.mov"},
        {"opener music.wav", true},  // under a movie
    };
    // The document is put together by hand instead of saved from a playlist, so that misplaced
    // links reach the loader exactly as stored.
    ProjectFile file;
    file.name = QStringLiteral("Links");
    for (const StoredRow& row : stored) {
        ProjectClip clip;
        clip.id = QUuid::createUuid();
        if (row.file.isEmpty()) {
            clip.kind = QStringLiteral("folder");
            clip.displayName = QStringLiteral("Act 1");
        } else {
            clip.filePath = mediaFile(row.file);
            clip.filename = clip.displayName = row.file;
        }
        clip.audioLinkedToPrev = row.linked;
        clip.isMemberOfPrecedingFolder = row.member;
        file.clips.append(clip);
    }
    const QString path = documents.filePath("Links.orvelo");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(*file.encode(nullptr));
    // Closing flushes the buffered bytes; the loader would otherwise find an incomplete file.
    out.close();

    ASSERT_TRUE(open(path, playlist));
    const QList<PlaylistItem>& rows = playlist.items();
    ASSERT_EQ(rows.size(), std::size(stored));
    // Row 0 has nothing above it and row 5 follows a movie, so both lose their link. Row 3 follows
    // the still in row 2 and keeps it, and although stored as no member it takes that still's
    // folder, row 1.
    const bool stillLinked[] = {false, false, false, true, false, false};
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].audioLinkedToPrev, stillLinked[i]) << rows[i].displayName.toStdString();
    EXPECT_EQ(rows[3].groupID, rows[1].id) << "attached audio joins its still's folder";
    EXPECT_FALSE(rows[5].groupID);
}

TEST_F(ProjectManagerTest, APairedBackupTakesOnlyThePlaylist) {
    settings.oscPort.set(9100);
    ASSERT_TRUE(manager->saveProject("Show", playlist, documents.filePath("Show.orvelo")));
    settings.oscPort.set(9000);
    // Set only after the save, so the document does hold port 9100. The 9000 that remains shows
    // that its settings were passed over.
    pairedBackup = true;
    ASSERT_TRUE(open(documents.filePath("Show.orvelo"), playlist));
    EXPECT_EQ(settings.oscPort.value(), 9000);
    EXPECT_FALSE(sync.report().hasRemote);
}

TEST_F(ProjectManagerTest, AFailedOpenChangesNothing) {
    playlist.addItems({QUrl::fromLocalFile(mediaFile("a.mov"))});
    QFile broken(documents.filePath("broken.orvelo"));
    broken.open(QIODevice::WriteOnly);
    // Valid JSON with the needed top-level fields, so the open gets as far as the clip and fails
    // on its id. The message counts clips from 1.
    broken.write(R"({"name":"x","createdDate":0,"modifiedDate":0,"clips":[{"id":"nope"}]})");
    broken.close();

    log::Recorder recorder;
    EXPECT_FALSE(open(broken.fileName(), playlist));
    EXPECT_FALSE(open(documents.filePath("absent.orvelo"), playlist));
    EXPECT_EQ(playlist.items().size(), 1);
    EXPECT_FALSE(manager->currentProjectName());
    // Two failed opens give two lines, one each.
    ASSERT_EQ(recorder.lines().size(), 2u);
    EXPECT_EQ(recorder.lines()[0], "Failed to load project: clip 1: “id” is not a UUID");
    EXPECT_TRUE(recorder.lines()[1].starts_with("Failed to load project: "));
}

// A document whose name and a file path hold 50 MB each opens without them.
TEST_F(ProjectManagerTest, FiftyMegabyteFieldsAreLeftOutAndTheProjectOpens) {
    playlist.addItems({QUrl::fromLocalFile(mediaFile("a.mov")), QUrl::fromLocalFile(mediaFile("b.mov"))});
    const QString path = documents.filePath("Hostile.orvelo");
    ASSERT_TRUE(manager->saveProject("Hostile", playlist, path));
    QCoreApplication::processEvents();
    // 50 << 20 is 52,428,800 bytes. Two such fields come to about 100 MiB, under the 128 MiB
    // bound, so the file is not refused for its size.
    const QByteArray huge(50 << 20, 'x');
    QByteArray text = readFile(path);
    // Matches the document's text as saved, with no space after the colon. If the encoder's layout
    // changed, nothing would be replaced and the checks below would fail.
    text.replace("\"name\":\"Hostile\"", "\"name\":\"" + huge + "\"");
    // The leading slash makes this value one character longer than the name, hence 52428801 in the
    // expected message.
    text.replace(media.filePath("a.mov").toUtf8(), "/" + huge);
    QFile hostile(path);
    ASSERT_TRUE(hostile.open(QIODevice::WriteOnly));
    hostile.write(text);
    hostile.close();

    log::Recorder recorder;
    PlaylistManager reopened;
    ASSERT_TRUE(open(path, reopened));
    ASSERT_EQ(reopened.items().size(), 2);
    // The row itself stays in the list without its path, so the row after it keeps its place.
    EXPECT_TRUE(reopened.items()[0].filePath().isEmpty());
    EXPECT_EQ(reopened.items()[1].filePath(), media.filePath("b.mov"));
    // The name is present but empty, unlike after a failed first open, where the optional holds no
    // value.
    EXPECT_EQ(manager->currentProjectName(), QString());
    const std::string expected =
        "Project fields longer than any real value were left out: project “name” (52428800 "
        "characters), clip 1 “filePath” (52428801 characters)";
    EXPECT_TRUE(recorder.contains(expected));
}

struct RefusedFileCase {
    const char* name;
    // Puts the unfit file at path. A case that needs a running writer hands it over through the
    // second argument, and the loop keeps it alive during the open.
    std::function<void(const QString& path, std::unique_ptr<EndlessFifoWriter>& writer)> plant;
    // The middle of the message, between the quoted file name and “, so it was not opened”.
    const char* why;
};

// What is not a project file, or is far larger than any, is refused before it is read (a FIFO
// without waiting for its writer) with a message that names it and says what to do, and the
// project open before stays open as it was.
TEST_F(ProjectManagerTest, AFileThatIsNoProjectOrFarTooLargeIsRefusedAndTheOpenProjectStays) {
    const auto makeFifo = [](const QString& path) {
        // Inside a lambda a failed ASSERT leaves only the lambda: the failure is recorded, but the
        // case goes on.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    };
    const auto link = [](const QString& target, const QString& path) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
    };
    const RefusedFileCase cases[] = {
        {"a link to /dev/zero", [&](const QString& path, auto&) { link("/dev/zero", path); },
         "is a device, not a project file"},
        {"a FIFO nobody writes to", [&](const QString& path, auto&) { makeFifo(path); },
         "is a FIFO, not a project file"},
        {"a link to a FIFO whose writer does not stop",
         [&](const QString& path, std::unique_ptr<EndlessFifoWriter>& writer) {
             // The FIFO lies beside path and path is a link to it, so the check has to look at the
             // link's target.
             makeFifo(path + ".fifo");
             link(path + ".fifo", path);
             writer = std::make_unique<EndlessFifoWriter>(path + ".fifo");
         },
         "is a FIFO, not a project file"},
        {"a folder", [](const QString& path, auto&) { ASSERT_TRUE(QDir().mkdir(path)); },
         "is a folder, not a project file"},
        {"a sparse file one byte over the bound",
         [](const QString& path, auto&) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(ProjectManager::kMaxDocumentBytes + 1));  // truncate(2): no blocks written
         },
         "is larger than 128 MiB, far more than any project holds"},
        // Twenty megabytes of one-number arrays parse into some forty times their size.
        {"a document dense with small arrays",
         [](const QString& path, auto&) {
             QByteArray text = R"({"name":"Dense","createdDate":0,"modifiedDate":0,"clips":[],"more":[)";
             // Five million times the four bytes “[0],” is 20 MB, well under the size bound, so
             // only the number of values can refuse it. The last array has no comma, which keeps
             // the JSON valid.
             text += QByteArray("[0],").repeated(5'000'000) + "[0]]}";
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_EQ(file.write(text), text.size());
         },
         "holds far more values than any project"},
    };
    playlist.addItems({QUrl::fromLocalFile(mediaFile("a.mov"))});
    const QString shown = documents.filePath("Shown.orvelo");
    ASSERT_TRUE(manager->saveProject("Shown", playlist, shown));
    // Publishes the save, so that “Shown” is the current project each refused open must leave in
    // place.
    QCoreApplication::processEvents();
    const QList<PlaylistItem> rows = playlist.items();

    for (const RefusedFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case lets them all use the name z.orvelo without meeting an
        // earlier case's file.
        QTemporaryDir folder;
        const QString path = folder.filePath("z.orvelo");
        // Declared after the folder, so it is destroyed first and its thread has ended before the
        // folder is removed.
        std::unique_ptr<EndlessFifoWriter> writer;
        c.plant(path, writer);

        log::Recorder recorder;
        EXPECT_FALSE(open(path, playlist));
        // For the folder case this gives: “z.orvelo” is a folder, not a project file, so it was
        // not opened. Open a project document saved by ORVELO.
        const QString expected =
            QStringLiteral("\u201cz.orvelo\u201d %1, so it was not opened. Open a project document saved by ORVELO.")
                .arg(QString::fromUtf8(c.why));
        EXPECT_EQ(manager->openProblem(), expected);
        EXPECT_TRUE(recorder.contains(("Failed to load project: " + expected).toStdString()));
        EXPECT_EQ(manager->currentProjectName(), "Shown");
        EXPECT_EQ(manager->currentProjectPath(), shown);
        EXPECT_EQ(playlist.items(), rows);
    }
}

// A document of exactly the largest size (its rows followed by blanks) still opens.
TEST_F(ProjectManagerTest, AProjectOfTheLargestSizeOpens) {
    playlist.addItems({QUrl::fromLocalFile(mediaFile("a.mov")), QUrl::fromLocalFile(mediaFile("b.mov"))});
    const QString path = documents.filePath("Largest.orvelo");
    ASSERT_TRUE(manager->saveProject("Largest", playlist, path));
    QCoreApplication::processEvents();
    QByteArray text = readFile(path);
    // The blanks go in after the opening brace, where JSON allows white space. A document of 1,000
    // bytes gets the bound minus 1,000 of them, so the total meets the bound exactly.
    text.insert(1, QByteArray(ProjectManager::kMaxDocumentBytes - text.size(), ' '));
    QFile largest(path);
    ASSERT_TRUE(largest.open(QIODevice::WriteOnly));
    ASSERT_EQ(largest.write(text), ProjectManager::kMaxDocumentBytes);
    largest.close();

    PlaylistManager reopened;
    ASSERT_TRUE(open(path, reopened));
    EXPECT_EQ(reopened.items().size(), 2);
    EXPECT_EQ(manager->currentProjectName(), "Largest");
    EXPECT_TRUE(manager->openProblem().isEmpty());
}

TEST_F(ProjectManagerTest, StableDatesMakeEqualPlaylistsEqualDocuments) {
    fillEveryKindOfRow();
    // The last argument replaces the time of saving with one fixed value for both dates. With real
    // dates, two documents made from the same playlist at different moments would differ.
    const ProjectFile file = manager->makeProjectFile("Mirror", playlist, true);
    EXPECT_EQ(file.createdDate, -978307200.0);
    EXPECT_EQ(file.modifiedDate, -978307200.0);
    QString error;
    EXPECT_EQ(file.encode(&error), manager->makeProjectFile("Mirror", playlist, true).encode(&error));
    EXPECT_TRUE(file.encode(&error)->contains("\"createdDate\":-978307200"));
    EXPECT_EQ(file.settings, registry.snapshot());
}

// The document the Backup is sent is the saved document: same rows and settings, real dates.
TEST_F(ProjectManagerTest, TheProjectDocumentIsTheSavedForm) {
    fillEveryKindOfRow();
    const QString path = documents.filePath("Show.orvelo");
    ASSERT_TRUE(manager->saveProject("Show", playlist, path));
    QString error;
    const auto document = manager->projectDocument("Show", playlist, &error);
    ASSERT_TRUE(document) << error.toStdString();
    auto sent = ProjectFile::decode(*document, &error);
    auto saved = ProjectFile::decode(readFile(path), &error);
    ASSERT_TRUE(sent && saved) << error.toStdString();
    EXPECT_GT(sent->createdDate, 0);
    EXPECT_EQ(sent->createdDate, sent->modifiedDate);
    // The two documents were made at different moments, so the dates are levelled before the full
    // comparison. As both take the saved createdDate, the saved file's own two dates must also be
    // equal for it to pass.
    sent->createdDate = sent->modifiedDate = saved->createdDate;
    EXPECT_EQ(*sent, *saved);
    EXPECT_EQ(sent->settings, registry.snapshot());
    EXPECT_EQ(sent->clips.size(), playlist.items().size());
}

TEST_F(ProjectManagerTest, NewProjectForgetsTheCurrentOne) {
    ASSERT_TRUE(manager->saveProject("Show", playlist, std::nullopt));
    // Lets the save become the current project first; without this turn there would be no name or
    // path for newProject to forget.
    QCoreApplication::processEvents();
    manager->setHasUnsavedChanges(true);
    manager->newProject();
    EXPECT_FALSE(manager->currentProjectName());
    EXPECT_FALSE(manager->currentProjectPath());
    EXPECT_FALSE(manager->hasUnsavedChanges());
}

}  // namespace
}  // namespace orvelo
