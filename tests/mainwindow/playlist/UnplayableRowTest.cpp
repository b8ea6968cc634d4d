// Files that cannot be played (empty, random bytes, a header cut short, a still above the
// pixel limit, a pipe nobody writes) entering the playlist beside a good clip made by
// ffmpeg: each row says why and what to do, on the row and in the information panel, and
// the availability sweep clears the error once a good file stands in its place, reading an
// unchanged file only once and a pipe never. A web row whose page was stopped says why too.

#include "../../remote/Screenshots.h"
#include "AnsweringPicker.h"
#include "ColumnWorld.h"
#include "FakeWebRowRenderer.h"
#include "UnplayableFiles.h"
#include "log/Log.h"
#include "mainwindow/playlist/AvailabilitySweep.h"
#include "mainwindow/playlist/InfoPanel.h"
#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "mainwindow/playlist/RowLayout.h"
#include "player/EngineMetadataProbe.h"
#include "web/WebRenderCoordinator.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvelo {
namespace {

QString qPath(const std::string& path) { return QString::fromStdString(path); }

const RowElement* elementWithText(const PlaylistItemView& view, const QString& text) {
    for (const RowElement& element : view.rowLayout().elements)
        if (element.text == text) return &element;
    return nullptr;
}

class UnplayableRows : public testing::Test {
protected:
    static void SetUpTestSuite() { installEngineMetadataProbe(); }

    UnplayableRows() {
        sidebar.resize(600, 760);
        sidebar.show();
    }

    PlaylistItemView* viewOf(const QUuid& id) {
        QCoreApplication::processEvents();
        for (PlaylistItemView* view : sidebar.findChildren<PlaylistItemView*>())
            if (view->inputs().item.id == id) return view;
        return nullptr;
    }

    QStringList panelTexts() {
        QCoreApplication::processEvents();
        QStringList found;
        QWidget* view = sidebar.infoPanel()->chosenView();
        for (QLabel* label : view->findChildren<QLabel*>())
            if (label->isVisibleTo(view) && !label->text().isEmpty()) found << label->text();
        return found;
    }

    test::ColumnWorld world;
    test::AnsweringPicker picker;
    PlaylistSidebar sidebar{world.services(), picker};
};

TEST_F(UnplayableRows, ImportedFilesThatCannotPlaySayWhyOnTheRowAndInThePanel) {
    const std::vector<test::UnplayableFile> bad = test::unplayableFiles();
    QList<QUrl> files{QUrl::fromLocalFile(qPath(test::ColumnWorld::twoSecondMovie()))};
    for (const auto& file : bad) files << QUrl::fromLocalFile(qPath(file.path));
    sidebar.addFilesButton()->click();
    picker.answer(files);
    ASSERT_EQ(world.playlist.items().size(), qsizetype(files.size()));

    const PlaylistItem& good = world.playlist.items()[0];
    EXPECT_TRUE(good.fileInfo.problem.isEmpty()) << good.fileInfo.problem.toStdString();
    EXPECT_EQ(good.fileInfo.totalFrames, 50);
    ASSERT_NE(viewOf(good.id), nullptr);
    EXPECT_EQ(elementWithText(*viewOf(good.id), "Unplayable"), nullptr);
    world.playlist.selectItem(0);
    EXPECT_FALSE(panelTexts().contains("Unplayable:"));

    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i].name);
        const int index = int(i) + 1;
        const PlaylistItem& row = world.playlist.items()[index];
        const QString reason = row.fileInfo.problem;
        EXPECT_TRUE(reason.contains(QString::fromUtf8(bad[i].reasonPart))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(row.filename)) << "the reason names the file";
        EXPECT_TRUE(row.isAvailable()) << "the file is there; it is what it holds that fails";

        PlaylistItemView* view = viewOf(row.id);
        ASSERT_NE(view, nullptr);
        const RowElement* badge = elementWithText(*view, "Unplayable");
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->color, rowcolor::red());
        EXPECT_EQ(view->toolTipAt(badge->rect.center()), reason);

        world.playlist.selectItem(index);
        const QStringList texts = panelTexts();
        EXPECT_TRUE(texts.contains("Unplayable:"));
        EXPECT_TRUE(texts.contains(reason));
    }
    test::saveScreenshotIfAsked(sidebar, QStringLiteral("playlist-unplayable-rows"));
}

TEST_F(UnplayableRows, AnImportedPipeNobodyWritesSendsTheOperatorToTheProgramThatWritesIt) {
    const QString pipePath = world.files.filePath(QStringLiteral("feed.mov"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);
    sidebar.addFilesButton()->click();
    picker.answer(QList<QUrl>{QUrl::fromLocalFile(pipePath)});
    ASSERT_EQ(world.playlist.items().size(), 1);
    EXPECT_EQ(world.playlist.items()[0].fileInfo.problem,
              QStringLiteral("\u201cfeed.mov\u201d is not responding: nothing was written to the pipe for 10 s. Start "
                             "the program that writes it, then load it again."));
    // A writer that comes and goes lets the abandoned open end.
    const int writer = ::open(QFile::encodeName(pipePath).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
}

TEST_F(UnplayableRows, AWebRowWhosePageWasStoppedSaysWhyWhileItIsHeldBack) {
    const std::optional<int> index = world.playlist.addWebPage(QStringLiteral("https://example.org/scores"));
    ASSERT_TRUE(index.has_value());
    const PlaylistItem row = world.playlist.items()[*index];
    test::FakeRendererFleet renderers;
    world.player.webRenderer().setRendererFactory(renderers.factory());
    world.player.webRenderer().reconcile(WebRenderTarget{row.id, row.filePath(), *row.webURLString}, std::nullopt);
    ASSERT_EQ(renderers.made().size(), 1u);
    ASSERT_NE(viewOf(row.id), nullptr);
    EXPECT_EQ(elementWithText(*viewOf(row.id), "Stopped"), nullptr);

    const QString reason = QStringLiteral("The page was stopped for using more than 1024 MB of memory.");
    renderers.made().front()->reportPageProblem(reason);
    const RowElement* badge = elementWithText(*viewOf(row.id), "Stopped");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->color, rowcolor::red());
    EXPECT_EQ(viewOf(row.id)->toolTipAt(badge->rect.center()), reason);

    renderers.made().front()->reportPageProblem({});
    EXPECT_EQ(elementWithText(*viewOf(row.id), "Stopped"), nullptr);
    world.player.webRenderer().stopAll();
}

TEST_F(UnplayableRows, AProjectKeepsNoReasonAndFindsItAgainWhenItOpens) {
    QList<PlaylistItem> rows;
    for (const test::UnplayableFile& bad : test::unplayableFiles())
        rows.append(PlaylistItem(QUrl::fromLocalFile(qPath(bad.path))));
    world.playlist.setItems(rows);
    const QString document = world.files.filePath(QStringLiteral("show.orvelo"));
    ASSERT_TRUE(world.project.saveProject(QStringLiteral("Show"), world.playlist, document));
    QFile saved(document);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString stored = QString::fromUtf8(saved.readAll());
    for (const PlaylistItem& row : rows) {
        ASSERT_FALSE(row.fileInfo.problem.isEmpty()) << row.filename.toStdString();
        EXPECT_FALSE(stored.contains(row.fileInfo.problem)) << "the document format is unchanged";
    }

    world.playlist.setItems({});
    std::optional<bool> opened;
    world.project.loadProject(document, world.playlist, [&opened](bool result) { opened = result; });
    // The rows arrive on the main loop, and the files' readings after them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value() && !world.project.isReadingFiles(); }, 10000));
    ASSERT_TRUE(*opened);
    ASSERT_EQ(world.playlist.items().size(), rows.size());
    for (qsizetype index = 0; index < rows.size(); ++index) {
        SCOPED_TRACE(rows[index].filename.toStdString());
        EXPECT_EQ(world.playlist.items()[index].fileInfo.problem, rows[index].fileInfo.problem)
            << "the file is read again as the project opens";
    }
}

// Lets the worker's answer reach the main thread; the bound only keeps a broken sweep
// from hanging the test.
void sweepOnce(test::ColumnWorld& world, const AvailabilitySweep& sweep) {
    world.time.advance(AvailabilitySweep::kInterval);
    const QDeadlineTimer bound(10000);
    while (sweep.isSweeping() && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(sweep.isSweeping());
}

std::size_t linesStartingWith(const log::Recorder& recorder, const std::string& start) {
    std::size_t count = 0;
    for (const std::string& line : recorder.lines()) count += line.rfind(start, 0) == 0;
    return count;
}

TEST_F(UnplayableRows, TheSweepClearsTheErrorOnceAGoodFileStandsInItsPlace) {
    const struct {
        const char* name;
        QString fileName;
        std::string unplayable;   // the file's first bytes
        QString replacement;      // what a good copy puts in its place
        std::string readingLine;  // logged by each reading of the unplayable file
        std::function<void(const VideoFileInfo&)> expectGood;
    } cases[] = {
        {"an empty movie, as a copy that has not begun", QStringLiteral("late copy.mov"), std::string(),
         qPath(test::ColumnWorld::twoSecondMovie()),
         "[METADATA] Cannot play: ", [](const VideoFileInfo& info) { EXPECT_EQ(info.totalFrames, 50); }},
        {"a still above the pixel limit, scaled down since", QStringLiteral("poster.png"),
         test::fileBytes(engine::test::testMediaPath(engine::test::media::pngAbovePixelLimit())),
         qPath(engine::test::testMediaPath(engine::test::media::pngStill())), "[STILL] refused '",
         [](const VideoFileInfo& info) {
             EXPECT_EQ(info.format, QStringLiteral("Still PNG")) << "read as a still, not as a movie";
             EXPECT_GT(info.width, 0);
             EXPECT_LT(info.width, 16000);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = world.files.filePath(c.fileName);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.unplayable.data(), qint64(c.unplayable.size()));
        file.close();
        world.playlist.setItems({PlaylistItem(QUrl::fromLocalFile(path))});
        const QString reason = world.playlist.items()[0].fileInfo.problem;
        ASSERT_FALSE(reason.isEmpty());
        AvailabilitySweep sweep(world.playlist);
        sweep.start();
        log::Recorder recorder;

        sweepOnce(world, sweep);
        sweepOnce(world, sweep);
        EXPECT_EQ(world.playlist.items()[0].fileInfo.problem, reason);
        EXPECT_EQ(linesStartingWith(recorder, c.readingLine), 1u) << "an unchanged file is read once, not every second";

        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::copy(c.replacement, path));
        sweepOnce(world, sweep);
        const PlaylistItem& row = world.playlist.items()[0];
        EXPECT_TRUE(row.fileInfo.problem.isEmpty()) << row.fileInfo.problem.toStdString();
        c.expectGood(row.fileInfo);
        EXPECT_EQ(row.fileInfoVersion, row.fileInfo.fileInfoVersion);
        EXPECT_EQ(world.undoStack.count(), 0) << "the file changed, not the show";
        EXPECT_EQ(elementWithText(*viewOf(row.id), "Unplayable"), nullptr);
    }
}

TEST_F(UnplayableRows, TheSweepNeverReadsAPipeWhileItsWriterSends) {
    // A reading would take the bytes the cue needs, and its answer would change with each.
    const QString pipePath = world.files.filePath(QStringLiteral("feed.mov"));
    ASSERT_EQ(::mkfifo(pipePath.toLocal8Bit().constData(), 0600), 0);
    // Both ends held here: writes never block, and what nobody read stays in the pipe.
    const int pipe = ::open(pipePath.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    VideoFileInfo notResponding = test::ColumnWorld::movieInfo();
    notResponding.problem = QStringLiteral("\u201cfeed.mov\u201d is not responding.");
    world.playlist.setItems({PlaylistItem(QUrl::fromLocalFile(pipePath), notResponding)});
    AvailabilitySweep sweep(world.playlist);
    sweep.start();

    const std::string movieStart = test::fileBytes(test::headerFirstMovie()).substr(0, 4096);
    std::size_t written = 0;
    for (int tick = 0; tick < 3; ++tick) {
        ASSERT_EQ(::write(pipe, movieStart.data(), movieStart.size()), ssize_t(movieStart.size()));
        written += movieStart.size();
        // The pipe's time moves past the sweep's last look at it.
        QTest::qWait(20);
        sweepOnce(world, sweep);
    }
    int unread = 0;
    ASSERT_EQ(::ioctl(pipe, FIONREAD, &unread), 0);
    EXPECT_EQ(std::size_t(unread), written) << "the sweep read from the pipe";
    EXPECT_EQ(world.playlist.items()[0].fileInfo.problem, notResponding.problem);
    ::close(pipe);
}

}  // namespace
}  // namespace orvelo
