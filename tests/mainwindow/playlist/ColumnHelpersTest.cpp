// The column's pure rules: its texts, the loop and auto edits with their undo names, the
// default names, the width of the column, metadata cleaning, genlock matching and the
// brightening of hovered buttons.

#include "RowEvents.h"
#include "mainwindow/DisplayLabel.h"
#include "mainwindow/GenlockMatch.h"
#include "mainwindow/HoverBrighten.h"
#include "mainwindow/SidebarWidth.h"
#include "mainwindow/playlist/DefaultDisplayName.h"
#include "mainwindow/playlist/PlaylistRowText.h"
#include "mainwindow/playlist/RowEdits.h"

#include <gtest/gtest.h>
#include <QWidget>

#include <limits>

using namespace orvelo;

namespace {

// Neither value can be cast to an integer with a defined result, and NaN compares false with every
// number, so the formatters must catch both before they truncate.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The info is given by hand, so a test picks size, rate and channels without a media file. Left
// out, it is a default VideoFileInfo, which the format test below expects to read as 0x0 and
// @0.00.
PlaylistItem fileRow(const QString& path, VideoFileInfo info = {}) {
    return PlaylistItem(QUrl::fromLocalFile(path), info);
}

// Each call makes a new UUID, so two rows with the same address still have different placeholder
// URLs. The address itself goes into webURLString, and a size of 0 by 0 stands for a page whose
// size is not known.
PlaylistItem webRow(const QString& address, int width = 0, int height = 0) {
    PlaylistItem row(PlaylistItem::webRowURL(QUuid::createUuid()), PlaylistItem::makeWebFileInfo());
    row.kind = PlaylistItemKind::web;
    row.webURLString = address;
    row.fileInfo.width = width;
    row.fileInfo.height = height;
    return row;
}

}  // namespace

// formatDuration lets the minutes run on, while formatTime carries them into hours: 3725 s is 62 ×
// 60 + 5, so 62:05 in one and 1:02:05 in the other.
TEST(PlaylistRowText, DurationsAndTimesClampTruncateAndSkipHoursOrNot) {
    struct Case {
        double seconds;
        const char* duration;
        const char* time;
    };
    // Negative and non-finite input reads as zero, and 59.9 staying at 0:59 shows truncation, not
    // rounding. 400000 s is capped at 359999 s, which is 99:59:59 or 5999 minutes and 59 seconds.
    const Case cases[] = {
        {-3, "0:00", "0:00"},       {kNaN, "0:00", "0:00"},     {kInfinity, "0:00", "0:00"},     {59.9, "0:59", "0:59"},
        {3600, "60:00", "1:00:00"}, {3725, "62:05", "1:02:05"}, {400000, "5999:59", "99:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(formatDuration(c.seconds), QString::fromUtf8(c.duration));
        EXPECT_EQ(formatTime(c.seconds), QString::fromUtf8(c.time));
    }
}

TEST(PlaylistRowText, FormatAndRateTextsFollowTheKindOfRow) {
    VideoFileInfo movie;
    movie.width = 1920;
    movie.height = 1080;
    movie.frameRate = 29.97;
    VideoFileInfo stereo;
    stereo.audioChannels = 2;
    stereo.audioSampleRate = 48000;
    VideoFileInfo surroundNoRate;
    surroundNoRate.audioChannels = 6;
    struct Case {
        PlaylistItem row;
        const char* format;
        const char* rate;
    };
    // The same movie info loses its rate text on a .PNG row, so the extension decides, whatever
    // its case. Audio rows show channels, then the sample rate in thousands (48000 becomes 48.0k)
    // if there is one, and AUDIO when even the channels are missing. A page shows its size once it
    // has one.
    const Case cases[] = {
        {fileRow("/m/a.mov", movie), "1920x1080", "@29.97"},
        {fileRow("/m/a.mov"), "0x0", "@0.00"},
        {fileRow("/m/still.PNG", movie), "1920x1080", ""},
        {fileRow("/m/tune.wav", stereo), "2 ch · 48.0k", ""},
        {fileRow("/m/tune.flac", surroundNoRate), "6 ch", ""},
        {fileRow("/m/silence.mp3"), "AUDIO", ""},
        {webRow("https://example.com"), "Web", ""},
        {webRow("https://example.com", 1280, 720), "1280x720", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.filename.toStdString());
        EXPECT_EQ(clipFormatText(c.row), QString::fromUtf8(c.format));
        EXPECT_EQ(clipRateText(c.row), QString::fromUtf8(c.rate));
    }
}

TEST(PlaylistRowText, CountsPercentagesAndBadges) {
    EXPECT_EQ(folderMemberCountText(0), "0 clips");
    EXPECT_EQ(folderMemberCountText(1), "1 clip");
    EXPECT_EQ(folderMemberCountText(12), "12 clips");
    EXPECT_EQ(transcodePercentText(0.426), "43%");
    // 0.005 is exactly the half case, 0.5 percent; rounding halves to even would give 0%.
    EXPECT_EQ(transcodePercentText(0.005), "1%") << "halves away from zero";

    PlaylistItem row = fileRow("/m/a.mov");
    EXPECT_TRUE(stateBadges(row).isEmpty());
    // The badges do not exclude each other: with all three flags set, each adds its own text, in
    // this fixed order.
    row.isLooping = row.autoplayNext = row.autoplayFirst = true;
    EXPECT_EQ(stateBadges(row), QStringList({"[Loop]", "[Next]", "[Jump]"}));
}

TEST(PlaylistRowText, TransitionHelpNamesTypeTargetAndFades) {
    PlaylistItem clip = fileRow("/m/a.mov");
    EXPECT_FALSE(hasTransitionBadge(clip));
    EXPECT_EQ(transitionBadgeHelp(clip), "");

    clip.transitionType = TransitionType::crossfade;
    clip.transitionSeconds = 1.5;
    EXPECT_TRUE(hasTransitionBadge(clip));
    EXPECT_EQ(transitionBadgeHelp(clip), "Cross-fade into the next clip — 1.5 s");
    // Looping changes the target of the transition from the next clip to the clip's own start.
    // Fades are appended after it, in before out, and whole seconds lose their decimals, so 2
    // reads "2 s".
    clip.isLooping = true;
    clip.ftbInSeconds = 0.5;
    clip.ftbOutSeconds = 2;
    EXPECT_EQ(transitionBadgeHelp(clip),
              "Cross-fade into its own start — 1.5 s; fade from black 0.5 s; fade to black 2 s");

    PlaylistItem page = webRow("https://example.com");
    // The loop flag does not redirect a page's transition: the text still names the next clip,
    // unlike the looping file row above.
    page.isLooping = true;
    page.transitionType = TransitionType::dipToColor;
    page.transitionSeconds = 0.25;
    EXPECT_EQ(transitionBadgeHelp(page), "Dip through color into the next clip — 0.25 s");

    PlaylistItem fadeOnly = fileRow("/m/b.mov");
    // The transition type is left at its default here, so a single fade is enough for a badge, and
    // the text then starts with the fade.
    fadeOnly.ftbOutSeconds = 1;
    EXPECT_TRUE(hasTransitionBadge(fadeOnly));
    EXPECT_EQ(transitionBadgeHelp(fadeOnly), "fade to black 1 s");
}

TEST(RowEdits, LoopAndAutoButtonsEditCopiesAsTheModesRequire) {
    struct Flags {
        bool loop, next, first;
        // EXPECT_EQ compares whole Flags values, which needs this operator.
        bool operator==(const Flags&) const = default;
    };
    const auto flagsOf = [](const PlaylistItem& row) {
        return Flags{row.isLooping, row.autoplayNext, row.autoplayFirst};
    };
    const auto rowWith = [](Flags flags) {
        PlaylistItem row = fileRow("/m/a.mov");
        row.isLooping = flags.loop;
        row.autoplayNext = flags.next;
        row.autoplayFirst = flags.first;
        return row;
    };
    struct Case {
        Flags before, afterLoop, afterAuto;
    };
    // Turning loop on clears both auto flags, but turning it off leaves them: {1,0,1} becomes
    // {0,0,1}. The auto button goes off, next, first, off. Stepping to next clears loop, while
    // stepping from first to off does not touch it, so {1,0,1} becomes {1,0,0}. With next and
    // first both set, next decides, and the step leads to first alone.
    const Case cases[] = {
        {{false, false, false}, {true, false, false}, {false, true, false}},
        {{false, true, false}, {true, false, false}, {false, false, true}},
        {{false, false, true}, {true, false, false}, {false, false, false}},
        {{true, false, false}, {false, false, false}, {false, true, false}},
        {{true, false, true}, {false, false, true}, {true, false, false}},
        {{false, true, true}, {true, false, false}, {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before.loop << c.before.next << c.before.first);
        EXPECT_EQ(flagsOf(toggledLoop(rowWith(c.before))), c.afterLoop);
        EXPECT_EQ(flagsOf(cycledAutoMode(rowWith(c.before))), c.afterAuto);
    }

    // Three presses from off return to off, with looping gone even if it was on.
    PlaylistItem row = rowWith({true, false, false});
    // From {1,0,0} the presses give {0,1,0}, {0,0,1} and {0,0,0}; the first press is the one that
    // drops the loop.
    for (int press = 0; press < 3; ++press) row = cycledAutoMode(row);
    EXPECT_EQ(flagsOf(row), (Flags{false, false, false}));
}

// The edits pile up on one copy, so each expectation shows which flag wins over those already
// changed: loop before auto-first before auto-follow, whatever order they were set in.
TEST(RowEdits, UndoNameFollowsTheFirstChangedFlag) {
    const PlaylistItem stored = fileRow("/m/a.mov");
    PlaylistItem edited = stored;
    // A change to a field other than the three flags gives an empty name.
    edited.gainDB = -6;
    EXPECT_EQ(rowEditUndoLabel(stored, edited), "");
    edited.autoplayNext = true;
    EXPECT_EQ(rowEditUndoLabel(stored, edited), "Toggle Auto-Follow");
    edited.autoplayFirst = true;
    EXPECT_EQ(rowEditUndoLabel(stored, edited), "Toggle Auto-First");
    edited.isLooping = true;
    EXPECT_EQ(rowEditUndoLabel(stored, edited), "Toggle Loop");
}

TEST(DefaultDisplayName, WebHostFolderFileNameOrFileWithoutExtension) {
    // Only the last suffix is cut, so a dot inside the name survives.
    EXPECT_EQ(defaultDisplayName(fileRow("/m/Opening.Titles.mov")), "Opening.Titles");
    EXPECT_EQ(defaultDisplayName(fileRow("/m/README")), "README");
    EXPECT_EQ(defaultDisplayName(PlaylistItem::folderNamed("Act 1")), "Act 1");
    EXPECT_EQ(defaultDisplayName(webRow("https://news.example.org/live")), "news.example.org");
    // Without an address there is no host, so the name comes from the placeholder URL with its
    // suffix cut off. The row is kept in a variable because a second webRow call would carry
    // another UUID and so another file name.
    const PlaylistItem pageWithoutAddress = webRow("");
    EXPECT_EQ(defaultDisplayName(pageWithoutAddress),
              pageWithoutAddress.url.fileName().chopped(QStringLiteral(".orveloweb").size()));
}

// The stored width is held between the scale's limits and also under what the window leaves, and
// the minimum wins when these conflict.
TEST(SidebarWidth, StoredWidthIsClampedToTheScaleAndTheWindow) {
    struct Case {
        UIFontScale scale;
        double total, stored, shown;
    };
    // The window's cap works out as the total minus 701: 1150 leaves 449 and 1300 leaves 599. At
    // 900 only 199 would remain, so the minimum of 380 is shown instead.
    const Case cases[] = {
        {UIFontScale::x1, 1600, 420, 420},    {UIFontScale::x1, 1600, 100, 380},
        {UIFontScale::x1, 1600, 900, 560},    {UIFontScale::x1, 1150, 500, 449},
        {UIFontScale::x1, 900, 500, 380},     {UIFontScale::x1_25, 1600, 100, 427.5},
        {UIFontScale::x1_25, 1600, 900, 700}, {UIFontScale::x1_25, 1300, 650, 599},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " " << c.stored);
        EXPECT_DOUBLE_EQ(effectiveSidebarWidth(c.total, c.stored, c.scale), c.shown);
    }
    // The limits do not grow alike with the scale: the maximum goes from 560 to 700, a factor of
    // 1.25, but the minimum from 380 to 427.5, a factor of 1.125.
    EXPECT_DOUBLE_EQ(sidebarMinimumWidth(UIFontScale::x1_25), 427.5);
    EXPECT_DOUBLE_EQ(sidebarMaximumWidth(UIFontScale::x1_25), 700);
}

TEST(DisplayLabel, KeepsPrintableAsciiTrimmedOrFallsBack) {
    EXPECT_EQ(displayLabel("  Apple ProRes 422 HQ\t\n", "Unknown"), "Apple ProRes 422 HQ");
    // Characters outside printable ASCII are dropped, not replaced. Trimming has to follow the
    // dropping, or the space before the removed tick would stay at the end.
    EXPECT_EQ(displayLabel("Caméra 1 ✓", "Unknown"), "Camra 1");
    EXPECT_EQ(displayLabel(" \t✓ ", "Unknown"), "Unknown");
    // The fallback is returned as given: this dash would not survive the filter itself.
    EXPECT_EQ(displayLabel("", "—"), "—");
}

TEST(GenlockMatch, RatesLockWhenBothClassesFitAndTheModeFollowsTheSource) {
    struct Case {
        double a, b;
        bool compatible;
    };
    // A whole-number ratio is not enough: 15 and 30 differ by a factor of 2 and are still refused.
    // 29.97 fits 59.94, its double, but not 30, so the near-equal fractional and whole rates must
    // be kept apart.
    const Case cases[] = {
        {25, 50, true},       {24, 48, true},         {24, 120, true},    {30, 60, true},
        {29.97, 59.94, true}, {23.976, 47.952, true}, {29.97, 30, false}, {24, 60, false},
        {25, 30, false},      {24, 25, false},        {15, 30, false},    {0, 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        EXPECT_EQ(genlockCompatible(c.a, c.b), c.compatible);
        // The answer must not depend on which side is the clip and which the reference.
        EXPECT_EQ(genlockCompatible(c.b, c.a), c.compatible);
    }
    EXPECT_TRUE(clipMismatchesGenlock(30, 25, AJAOutputMode::followSource));
    EXPECT_TRUE(clipMismatchesGenlock(15, 30, AJAOutputMode::followSource)) << "a rate without a class mismatches";
    EXPECT_FALSE(clipMismatchesGenlock(30, 25, AJAOutputMode::fixed));
    // Zero on either side means there is nothing to compare and gives no mismatch, although
    // genlockCompatible(0, 25) is false. The zero check therefore has to come before the
    // comparison of rates.
    EXPECT_FALSE(clipMismatchesGenlock(30, 0, AJAOutputMode::followSource)) << "no reference";
    EXPECT_FALSE(clipMismatchesGenlock(0, 25, AJAOutputMode::followSource)) << "no known clip rate";
    EXPECT_FALSE(clipMismatchesGenlock(50, 25, AJAOutputMode::followSource));
}

TEST(HoverBrighten, RaisesTheColoursOnlyWhileThePointerIsOver) {
    QWidget window;
    window.resize(80, 40);
    auto* button = new QWidget(&window);
    // A plain child widget does not paint its own background by default; without this the grab
    // would show the window's colour instead of the grey 60.
    button->setAutoFillBackground(true);
    QPalette grey = button->palette();
    grey.setColor(QPalette::Window, QColor(60, 60, 60));
    button->setPalette(grey);
    button->setGeometry(0, 0, 80, 40);
    hoverBrighten(button, 0.18);
    window.show();
    // Each call renders the window afresh, so it reads the state after the latest event. The
    // button covers the whole window, so the pixel lies on it, and one channel is enough for a
    // grey.
    const auto red = [&] { return window.grab().toImage().pixelColor(10, 10).red(); };

    EXPECT_EQ(red(), 60);
    test::hover(*button, true);
    // The amount is a share of full scale added to the colour: 0.18 × 255 is 45.9, about 46.
    // Multiplying 60 by 1.18 would give only 71. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(red(), 60 + 46, 1);
    test::hover(*button, false);
    EXPECT_EQ(red(), 60);

    // Disabled (a dimmed group) it stays as it is, and carries no effect of its own.
    test::hover(*button, true);
    // The pointer is still over the button here, so the brightening has to end on the change of
    // state, without a leave event.
    button->setEnabled(false);
    EXPECT_EQ(red(), 60);
    EXPECT_EQ(button->graphicsEffect(), nullptr);
    // Entering again while disabled must not bring the brightening back.
    test::hover(*button, true);
    EXPECT_EQ(red(), 60);
}
