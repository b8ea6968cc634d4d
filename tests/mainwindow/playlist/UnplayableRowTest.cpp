// Files that cannot be played (empty, random bytes, a header cut short) entering the
// playlist beside a good clip made by ffmpeg: each row says why, on the row and in the
// information panel, and the availability sweep clears the error once a good file stands
// in its place, reading an unchanged file only once.

#include "../../remote/Screenshots.h"
#include "AnsweringPicker.h"
#include "ColumnWorld.h"
#include "UnplayableFiles.h"
#include "log/Log.h"
#include "mainwindow/playlist/AvailabilitySweep.h"
#include "mainwindow/playlist/InfoPanel.h"
#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "mainwindow/playlist/RowLayout.h"
#include "player/EngineMetadataProbe.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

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

TEST_F(UnplayableRows, AProjectKeepsNoReasonAndFindsItAgainWhenItOpens) {
    const test::UnplayableFile bad = test::unplayableFiles().front();
    world.playlist.setItems({PlaylistItem(QUrl::fromLocalFile(qPath(bad.path)))});
    const QString reason = world.playlist.items()[0].fileInfo.problem;
    ASSERT_FALSE(reason.isEmpty());
    const QString document = world.files.filePath(QStringLiteral("show.orvelo"));
    ASSERT_TRUE(world.project.saveProject(QStringLiteral("Show"), world.playlist, document));
    QFile saved(document);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(saved.readAll()).contains(reason)) << "the document format is unchanged";

    world.playlist.setItems({});
    std::optional<bool> opened;
    world.project.loadProject(document, world.playlist, [&opened](bool result) { opened = result; });
    // The rows arrive on the main loop, and the file's reading after them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value() && !world.project.isReadingFiles(); }, 10000));
    ASSERT_TRUE(*opened);
    ASSERT_EQ(world.playlist.items().size(), 1);
    EXPECT_EQ(world.playlist.items()[0].fileInfo.problem, reason) << "the file is read again as the project opens";
}

// Lets the worker's answer reach the main thread; the bound only keeps a broken sweep
// from hanging the test.
void sweepOnce(test::ColumnWorld& world, const AvailabilitySweep& sweep) {
    world.time.advance(AvailabilitySweep::kInterval);
    const QDeadlineTimer bound(10000);
    while (sweep.isSweeping() && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(sweep.isSweeping());
}

std::size_t probesOfUnplayableFiles(const log::Recorder& recorder) {
    std::size_t count = 0;
    for (const std::string& line : recorder.linesTagged("[METADATA]"))
        count += line.rfind("[METADATA] Cannot play: ", 0) == 0;
    return count;
}

TEST_F(UnplayableRows, TheSweepClearsTheErrorOnceAGoodFileStandsInItsPlace) {
    const QString path = world.files.filePath(QStringLiteral("late copy.mov"));
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly)) << "an empty file, as a copy that has not begun";
    world.playlist.setItems({PlaylistItem(QUrl::fromLocalFile(path))});
    const QString reason = world.playlist.items()[0].fileInfo.problem;
    ASSERT_TRUE(reason.contains("is not a media file ORVELO can read")) << reason.toStdString();
    AvailabilitySweep sweep(world.playlist);
    sweep.start();
    log::Recorder recorder;

    sweepOnce(world, sweep);
    sweepOnce(world, sweep);
    EXPECT_EQ(world.playlist.items()[0].fileInfo.problem, reason);
    EXPECT_EQ(probesOfUnplayableFiles(recorder), 1u) << "an unchanged file is read once, not every second";

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(qPath(test::ColumnWorld::twoSecondMovie()), path));
    sweepOnce(world, sweep);
    const PlaylistItem& row = world.playlist.items()[0];
    EXPECT_TRUE(row.fileInfo.problem.isEmpty()) << row.fileInfo.problem.toStdString();
    EXPECT_EQ(row.fileInfo.totalFrames, 50);
    EXPECT_EQ(row.fileInfoVersion, row.fileInfo.fileInfoVersion);
    EXPECT_EQ(world.undoStack.count(), 0) << "the file changed, not the show";
    EXPECT_EQ(elementWithText(*viewOf(row.id), "Unplayable"), nullptr);
}

}  // namespace
}  // namespace orvelo
