// The number fields' parsers and formats, colour ↔ hex, and what the transition row offers
// for each kind of row and output, against the limits and texts they are given.

#include <gtest/gtest.h>

#include <limits>

#include "mainwindow/column/DraftNumbers.h"
#include "mainwindow/column/TransitionColour.h"
#include "mainwindow/column/TransitionRowRules.h"

namespace orvelo {
namespace {

// Stands for "no value" in the table. It can't clash with a real result, since the expected
// results lie between −60 and 30.
constexpr double kNone = std::numeric_limits<double>::lowest();

std::optional<double> expected(double value) { return value == kNone ? std::nullopt : std::optional(value); }

// One draft goes through three parsers with different limits: gain −60 to 20, transition length
// 0.1 to 30, fade 0 to 30. An empty draft counts as 0, which the length raises to 0.1. "nan" falls
// to each lower limit and "inf" to each upper one, while text that is no number gives no value, so
// the caller can keep what it had.
TEST(ColumnFieldRules, DraftsParseClampOrStoreNothing) {
    const struct {
        const char* draft;
        double gain;
        double length;
        double fade;
    } table[] = {
        {"", 0, 0.1, 0},
        {"   ", 0, 0.1, 0},
        {"-6,5", -6.5, 0.1, 0},
        {" 2,5 ", 2.5, 2.5, 2.5},
        {"1.5", 1.5, 1.5, 1.5},
        {"0", 0, 0.1, 0},
        {"25", 20, 25, 25},
        {"45", 20, 30, 30},
        {"-80", -60, 0.1, 0},
        {"-3", -3, 0.1, 0},
        {"31", 20, 30, 30},
        {"nan", -60, 0.1, 0},
        {"inf", 20, 30, 30},
        {"abc", kNone, kNone, kNone},
        {"3 dB", kNone, kNone, kNone},
        {"1,000.5", kNone, kNone, kNone},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.draft);
        const QString draft = QString::fromUtf8(c.draft);
        EXPECT_EQ(clipGainFromDraft(draft), expected(c.gain));
        EXPECT_EQ(transitionSecondsFromDraft(draft), expected(c.length));
        EXPECT_EQ(fadeSecondsFromDraft(draft), expected(c.fade));
    }
}

// formatG() keeps six significant digits, so 0.1234567 becomes "0.123457". The gain is shown in
// whole decibels with halves rounded away from zero: 2.5 gives "3" and −6.5 gives "-7". −0.4 must
// read "0", not "-0".
TEST(ColumnFieldRules, StoredValuesShowInTheirFormats) {
    const struct {
        double value;
        const char* g;
        const char* gain;
    } table[] = {
        {1.0, "1", "1"},     {0.1, "0.1", "0"},       {2.5, "2.5", "3"}, {-6.5, "-6.5", "-7"},         {0, "0", "0"},
        {-0.4, "-0.4", "0"}, {-59.5, "-59.5", "-60"}, {30, "30", "30"},  {0.1234567, "0.123457", "0"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatG(c.value), c.g);
        EXPECT_EQ(formattedClipGain(c.value), c.gain);
    }
}

// The hex text is six upper-case digits without a leading sign. An invalid QColor reads as black,
// and components outside 0 to 1 are cut to the range: 1.4 gives FF, −0.2 gives 00, and 0.5, which
// is 127.5 of 255, rounds up to 80.
TEST(ColumnFieldRules, ColourTextRoundTripsAndClamps) {
    EXPECT_EQ(transitionColourHex(Qt::white), "FFFFFF");
    EXPECT_EQ(transitionColourHex(Qt::black), "000000");
    EXPECT_EQ(transitionColourHex(QColor(255, 128, 1)), "FF8001");
    EXPECT_EQ(transitionColourHex(QColor::fromHsvF(0, 1, 1)), "FF0000");
    EXPECT_EQ(transitionColourHex(QColor()), "000000");
    // A wide-gamut pick beyond sRGB keeps each component within one byte.
    EXPECT_EQ(transitionColourHex(QColor::fromRgbF(1.4f, -0.2f, 0.5f)), "FF0080");
    for (const std::uint32_t rgb : {0x000000u, 0xFFFFFFu, 0x12AB34u, 0xFF8000u}) {
        SCOPED_TRACE(rgb);
        const QColor colour = transitionColour(rgb);
        EXPECT_EQ(colour.alpha(), 255);
        // The format pads with zeros, so 0x000000 is compared as "000000" and not as "0".
        EXPECT_EQ(transitionColourHex(colour), QString::asprintf("%06X", rgb));
    }
}

// Two conditions must meet: the follow-source mode and an output that is not a display. An empty
// output name counts as a device here, so it blocks transitions too.
TEST(ColumnFieldRules, FollowSourceOnADeviceTakesNoTransitions) {
    EXPECT_TRUE(transitionsUnavailable(AJAOutputMode::followSource, QStringLiteral("aja:0")));
    EXPECT_TRUE(transitionsUnavailable(AJAOutputMode::followSource, QString()));
    EXPECT_FALSE(transitionsUnavailable(AJAOutputMode::followSource, QStringLiteral("display:2")));
    EXPECT_FALSE(transitionsUnavailable(AJAOutputMode::fixed, QStringLiteral("aja:0")));
    EXPECT_FALSE(transitionsUnavailable(AJAOutputMode::fixed, QString()));
}

// Builds a row with empty file information; the kind is set afterwards because the constructor
// takes only the address and the information.
PlaylistItem clip(PlaylistItemKind kind = PlaylistItemKind::clip) {
    PlaylistItem row(QUrl::fromLocalFile(QStringLiteral("/media/a.mov")), VideoFileInfo{});
    row.kind = kind;
    return row;
}

// A transition needs something to blend into: the clip's own start when it loops, the next row
// with auto-next, or the first row with the jump.
TEST(ColumnFieldRules, TransitionsNeedAFollowOnModeAndAnOutputThatTakesThem) {
    PlaylistItem plain = clip();
    PlaylistItem looping = clip();
    looping.isLooping = true;
    PlaylistItem loopingPage = clip(PlaylistItemKind::web);
    loopingPage.isLooping = true;
    // Copied after the loop flag was set, so this page both loops and goes on to the next row;
    // only the latter makes a transition available.
    PlaylistItem pageWithNext = loopingPage;
    pageWithNext.autoplayNext = true;
    PlaylistItem first = clip();
    first.autoplayFirst = true;
    PlaylistItem faded = clip();
    faded.ftbOutSeconds = 0.5;
    const PlaylistItem folder = PlaylistItem::folderNamed(QStringLiteral("F"));
    const struct {
        const char* name;
        std::optional<PlaylistItem> row;
        // Input to the rule, like the row above it; the four flags after it are the expected
        // results.
        bool unavailable;
        bool editable, loop, available, fades;
    } table[] = {
        {"no row", std::nullopt, false, false, false, false, false},
        {"folder", folder, false, false, false, false, false},
        {"plain clip", plain, false, true, false, false, false},
        {"looping clip", looping, false, true, true, true, false},
        {"looping page", loopingPage, false, true, false, false, false},
        {"page with auto-next", pageWithNext, false, true, false, true, false},
        {"jump to first", first, false, true, false, true, false},
        {"looping under follow source", looping, true, true, true, false, false},
        {"fade set", faded, false, true, false, false, true},
    };
    // Looping counts as a loop transition for a clip but not for a web page. Under an unavailable
    // output the loop flag stays set and only the availability goes, and a fade of 0.5 s shows as
    // set without making a transition available.
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        const TransitionRowValues values = transitionRowValues(c.row, c.unavailable);
        EXPECT_EQ(values.editable, c.editable);
        EXPECT_EQ(values.loopTransition, c.loop);
        EXPECT_EQ(values.available, c.available);
        EXPECT_EQ(values.fadesSet, c.fades);
    }
}

TEST(ColumnFieldRules, HelpTextsFollowTheRowAndTheOutput) {
    // One set of values is built up step by step, so each check also depends on the flags set
    // before it.
    TransitionRowValues values;
    EXPECT_EQ(typePickerHelp(values, false), "Turn on Loop, Auto-Next or Jump-to-First to use a transition.");
    // The output's reason comes before the row's: with transitions disabled, advice to turn on
    // Loop would not help.
    EXPECT_EQ(typePickerHelp(values, true),
              QString::fromUtf8("Follow Source is frame-accurate playback — transitions & fades are disabled. Switch "
                                "to Fixed output to use them."));
    values.available = true;
    EXPECT_EQ(typePickerHelp(values, false), "How this clip blends into the next one on auto-advance.");
    // Availability is still set from above, so this shows that the loop wording replaces the one
    // about the next clip.
    values.loopTransition = true;
    EXPECT_EQ(typePickerHelp(values, false), "How this clip blends into its own start at each loop.");
    EXPECT_EQ(directionPickerHelp(true), "Edge the clip's start enters from (Slide) / the reveal moves from (Wipe).");
    EXPECT_EQ(directionPickerHelp(false), "Edge the next clip enters from (Slide) / the reveal moves from (Wipe).");
    // Both flags are on, and the text about the disabled output wins over the one about a fade
    // being set.
    EXPECT_EQ(ftbButtonHelp(true, true),
              QString::fromUtf8("Follow Source is frame-accurate playback — fades are disabled. Switch to Fixed "
                                "output to use FTB."));
    EXPECT_EQ(ftbButtonHelp(false, true),
              QString::fromUtf8("Fade from/to black is set (underlined). Click to edit — independent of the "
                                "transition."));
    EXPECT_EQ(ftbButtonHelp(false, false),
              "Fade from black (start) / to black (end). On top of any transition, in Fixed or external-display "
              "output.");

    // Labels are matched by position, so they must keep the order of allTransitionTypes(), and a
    // type added there needs a label here as well.
    const QStringList labels{"None", "Cross-fade", "Slide", "Dip", "Wipe"};
    for (qsizetype i = 0; i < allTransitionTypes().size(); ++i)
        EXPECT_EQ(transitionTypeLabel(allTransitionTypes()[i]), labels[i]);
    // The arrow points the way the picture moves, not to the edge it comes from: "From the left"
    // goes with the arrow to the right.
    const QStringList symbols{"arrow.right.to.line", "arrow.left.to.line", "arrow.down.to.line", "arrow.up.to.line"};
    const QStringList helps{"From the left", "From the right", "From the top", "From the bottom"};
    for (qsizetype i = 0; i < allTransitionDirections().size(); ++i) {
        EXPECT_EQ(directionSymbol(allTransitionDirections()[i]), symbols[i]);
        EXPECT_EQ(directionHelp(allTransitionDirections()[i]), helps[i]);
    }
}

}  // namespace
}  // namespace orvelo
