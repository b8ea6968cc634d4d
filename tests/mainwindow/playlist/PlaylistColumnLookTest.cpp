// The whole column drawn at both interface scales with every kind of row (clips, a still
// with attached audio, a web page, an expanded and a collapsed folder) and selected,
// current and playing rows, and the empty state. The picture is checked where the marks
// must show; with ORVELO_SCREENSHOT_DIR set it is also written there to be looked at.

#include "AnsweringPicker.h"
#include "ColumnWorld.h"
#include "Patience.h"
#include "TestMedia.h"
#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace orvelo;

namespace {

// The column is filled with rows, brought into fixed playback, selection and conversion states,
// and then grabbed once as an image. The tests run once per interface scale; the parameter also
// decides the column's width and the names of the pictures. Everything that should show must be in
// place before the grab, since the image does not follow later changes. A few pixels are then
// compared by colour, at a spot free of text and icons.
void keepShot(const QImage& image, const QString& name) {
    const QString folder = qEnvironmentVariable("ORVELO_SCREENSHOT_DIR");
    if (!folder.isEmpty()) image.save(folder + QLatin1Char('/') + name);
}

class LookFixture : public testing::TestWithParam<UIFontScale> {
protected:
    LookFixture() {
        // As the application looks: the dark palette and its default text size.
        applyDarkAppearance(*qApp);
        // The stored setting and the sidebar's font scale get the same value, before the column is
        // sized and shown.
        world.world.settings.uiFontScale.set(GetParam());
        appFontScale(&sidebar, GetParam());
        sidebar.resize(int(sidebarWidth()), 760);
        sidebar.show();
    }

    // 525 is 420 times 1.25, so the column keeps its proportions at the larger scale.
    double sidebarWidth() const { return GetParam() == UIFontScale::x1 ? 420 : 525; }

    QString shotName(const char* what) const {
        // The scale is part of the name so that the two runs do not overwrite each other: "rows"
        // becomes playlist-rows-1.0.png and playlist-rows-1.25.png.
        return QStringLiteral("playlist-%1-%2.png").arg(what, GetParam() == UIFontScale::x1 ? "1.0" : "1.25");
    }

    test::ColumnWorld world;
    test::AnsweringPicker picker;
    PlaylistSidebar sidebar{world.services(), picker};
};

// The colour a row's highlight leaves at its right edge, under no element.
QColor highlightOf(PlaylistSidebar& sidebar, const QImage& shot, int index) {
    PlaylistItemView* row = sidebar.list()->rowView(index);
    // The point is given inside the row and mapped to the sidebar, because the picture covers the
    // whole sidebar. The index must belong to a row that has a view, so not to a member of a
    // collapsed folder.
    const QPoint at = row->mapTo(&sidebar, QPoint(row->width() - 4, 3));
    return shot.pixelColor(at);
}

TEST_P(LookFixture, EveryRowKindWithItsMarks) {
    PlaylistItem opening = world.clip("Opening Titles.mov", test::ColumnWorld::movieInfo(25, 95));
    opening.isLooping = true;
    opening.transitionType = TransitionType::crossfade;
    PlaylistItem walkIn = world.clip("Walk-in Loop.mov", test::ColumnWorld::movieInfo(29.97, 312));
    walkIn.autoplayNext = true;
    walkIn.inFrame = 100;
    walkIn.triggerTC = "10:00:05:00";
    PlaylistItem act1 = world.folder("Act 1");
    PlaylistItem poster = world.clip("Sponsor Poster.png", test::ColumnWorld::movieInfo(1, 0));
    poster.groupID = act1.id;
    PlaylistItem voice = world.clip("Sponsor Voice.wav", test::ColumnWorld::audioInfo(2, 48000, 42));
    voice.groupID = act1.id;
    // The sound attaches to the row before it, so it has to follow the poster directly in the list
    // below.
    voice.audioLinkedToPrev = true;
    PlaylistItem page(PlaylistItem::webRowURL(QUuid::createUuid()), PlaylistItem::makeWebFileInfo());
    page.kind = PlaylistItemKind::web;
    page.webURLString = "https://scores.example.com";
    page.displayName = "Live Scores";
    page.groupID = act1.id;
    PlaylistItem speech = world.clip("Keynote.mov", test::ColumnWorld::movieInfo(25, 1840));
    speech.groupID = act1.id;
    speech.autoplayFirst = true;
    PlaylistItem act2 = world.folder("Act 2", true);
    PlaylistItem hidden = world.clip("Encore.mov");
    hidden.groupID = act2.id;
    PlaylistItem missing = world.clip("Missing Drive Clip.mov", test::ColumnWorld::movieInfo(30, 20), false);
    // Positions used further down: 0 opening, 1 walkIn, 2 act1, 3 poster, 4 voice, 5 page, 6
    // speech, 7 act2, 8 hidden, 9 missing.
    world.playlist.setItems({opening, walkIn, act1, poster, voice, page, speech, act2, hidden, missing});
    QTemporaryDir projectFolder;
    ASSERT_TRUE(world.project.saveProject("Gala Night", world.playlist, projectFolder.filePath("gala.orvelo")));
    QCoreApplication::processEvents();  // the saved name arrives on the next turn
    // Set after the save and its queued turn, so that neither can overwrite the mark.
    world.project.setHasUnsavedChanges(true);
    world.world.settings.tcControlEnabled.set(true);
    world.transcode.start({speech}, TranscodePreset::proResHQ, TranscodeResolution::original,
                          TranscodeFrameRate::original);
    ASSERT_TRUE(world.conversion.reportProgress(0.426));
    // The reported figure reaches the transcode object later, hence the wait. The exact comparison
    // expects the number to be passed on unrounded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.transcode.currentProgress() == 0.426; }, test::kPatienceMs));

    // Row 1 current and playing a real clip, rows 3 and 6 selected.
    const std::string movie =
        engine::test::testMediaPath({"look-2s.mov",
                                     {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=4", "-c:v", "libx264",
                                      "-preset", "veryfast", "-pix_fmt", "yuv420p"}});
    ASSERT_TRUE(world.player.loadVideoFile(QString::fromStdString(movie)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.player.isFileLoaded(); }, 10000));
    // The row is made current without loading its file; the player goes on with the test movie.
    world.playlist.setCurrentIndex(1);
    // selectItem starts a new selection with row 3 and toggleSelection adds row 6 to it.
    world.playlist.selectItem(3);
    world.playlist.toggleSelection(6);
    ASSERT_TRUE(world.player.play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.player.playbackState().isPlaying; }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    QTest::qWait(50);

    const QImage shot = sidebar.grab().toImage();
    // Paused only after the grab, because the picture has to show the playing state.
    world.player.pause();
    keepShot(shot, shotName("rows"));

    EXPECT_EQ(sidebar.list()->rowView(8), nullptr) << "the collapsed folder's member";
    const QColor current = highlightOf(sidebar, shot, 1);
    const QColor selected = highlightOf(sidebar, shot, 3);
    const QColor plain = highlightOf(sidebar, shot, 0);
    // The tints are judged by which channel leads, by more than 20 of 255 levels, so their exact
    // shade may change. The plain row must match the surface colour exactly.
    EXPECT_GT(current.blue(), current.red() + 20) << "the current row is tinted with the accent";
    EXPECT_GT(selected.red(), selected.blue() + 20) << "a selected row is tinted orange";
    EXPECT_EQ(plain, orveloSurface());
}

TEST_P(LookFixture, TheEmptyState) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    QTest::qWait(30);
    const QImage shot = sidebar.grab().toImage();
    keepShot(shot, shotName("empty"));
    EXPECT_TRUE(sidebar.isShowingEmptyState());
    // The grab is measured in device pixels: a 420 by 760 column at a ratio of 2 gives 840 by
    // 1520.
    EXPECT_EQ(shot.size(), sidebar.size() * shot.devicePixelRatio());
}

INSTANTIATE_TEST_SUITE_P(PlaylistColumnLook, LookFixture, testing::Values(UIFontScale::x1, UIFontScale::x1_25),
                         [](const testing::TestParamInfo<UIFontScale>& info) {
                             // Test names may not contain a dot, so 1.25 is written with an
                             // underscore.
                             return info.param == UIFontScale::x1 ? "Scale1" : "Scale1_25";
                         });

}  // namespace
