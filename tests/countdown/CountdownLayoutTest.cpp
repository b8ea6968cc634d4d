// The countdown picture's geometry: the digits' base size from the surface, the line
// minimums, the digits shrinking to fit, the bookmark hanging below the centred stack, the
// "Next:" prefix, and the clip markers turned into symbols.
#include "countdown/CountdownLayout.h"

#include <gtest/gtest.h>
#include <QFontMetricsF>

#include <algorithm>

namespace orvelo {
namespace {

// Feeds states and surface sizes to layoutCountdown and checks the font sizes, rectangles, colours
// and text runs it returns, without painting anything. The helper here gives a state with a clip,
// the given digits and an orange colour, and the tests add names, a bookmark or scales to it. The
// layout derives a base size from the surface, scales the name lines from that base, and then
// shrinks only the digits if the stack does not fit. Lines are looked up by role, and an absent
// line gives nullptr.
CountdownState playing(const QString& formatted) {
    CountdownState state;
    state.hasClip = true;
    state.formatted = formatted;
    state.colorName = CountdownColor::orange;
    return state;
}

// Joins the runs only. A marker symbol is kept apart from them, so it does not appear in the
// result.
QString textOf(const CountdownLine& line) {
    QString text;
    for (const CountdownTextRun& run : line.runs) text += run.text;
    return text;
}

TEST(CountdownLayout, TheBaseSizeIsHalfTheHeightOrTheWidthShareOfAtLeastFiveCharacters) {
    struct Case {
        const char* formatted;
        double width;
        double height;
        double base;
    };
    // The width bound is 0.88 × width / (0.62 × characters), where fewer than five characters
    // count as five: 0.62 × 8 = 4.96 and 0.62 × 5 = 3.1. The smaller of that and half the height
    // wins. For "00:07" on 420 × 180 the width allows about 119, so the height's 90 is the base.
    const Case cases[] = {
        {"--:--:--", 420, 180, 0.88 * 420 / 4.96},  // eight characters, width-bound
        {"--:--:--", 1920, 1080, 0.88 * 1920 / 4.96},
        {"7", 420, 300, 0.88 * 420 / 3.1},  // sized as five characters
        {"00:07", 420, 300, 0.88 * 420 / 3.1},
        {"00:07", 420, 180, 90},
        {"00:00:07", 4000, 100, 50},  // very wide and low: half the height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formatted);
        const CountdownPicture picture =
            layoutCountdown(playing(QLatin1String(c.formatted)), QSizeF(c.width, c.height));
        EXPECT_NEAR(picture.baseSize, c.base, 1e-9);
        ASSERT_NE(picture.line(CountdownLineRole::digits), nullptr);
        EXPECT_NEAR(picture.line(CountdownLineRole::digits)->fontSize, c.base, 1e-9);
    }
    // A surface without width gives a picture with no lines at all, so a caller must not count on
    // the digits being there.
    EXPECT_TRUE(layoutCountdown(playing(QStringLiteral("7")), QSizeF(0, 100)).lines.empty());
}

TEST(CountdownLayout, WithoutAClipOnlyTheGreyDigitsShow) {
    CountdownState idle;
    // The state's colour is ignored without a clip. The last check of this test shows that the
    // same field does count once there is one.
    idle.colorName = CountdownColor::green;
    const CountdownPicture picture = layoutCountdown(idle, QSizeF(420, 180));
    ASSERT_EQ(picture.lines.size(), 1u);
    EXPECT_EQ(textOf(picture.lines[0]), QStringLiteral("--:--:--"));
    EXPECT_EQ(picture.lines[0].color, QColor::fromRgbF(0.62f, 0.62f, 0.62f));
    EXPECT_EQ(layoutCountdown(playing(QStringLiteral("00:00:07")), QSizeF(420, 180)).lines[0].color,
              countdownColorValue(CountdownColor::orange));
}

TEST(CountdownLayout, OversizedDigitsShrinkToFitWhileTheOtherLinesKeepTheirSize) {
    CountdownState state = playing(QStringLiteral("00:00:07"));
    state.currentClipName = QStringLiteral("Opening");
    state.nextClipName = QStringLiteral("Walkup");
    const QSizeF size(420, 300);
    const CountdownPicture normal = layoutCountdown(state, size);
    // The base is 0.88 × 420 / 4.96, about 74.5, so this asks for digits of about 111.8. By the
    // same width estimate they would take 1.5 × 0.88 = 1.32 times the surface, so they have to
    // shrink.
    state.digitsScale = 1.5;
    const CountdownPicture large = layoutCountdown(state, size);

    const CountdownLine& digits = *large.line(CountdownLineRole::digits);
    EXPECT_LE(digits.rect.width(), size.width() + 1);
    EXPECT_LT(digits.fontSize, large.baseSize * 1.5);
    // Shrinking goes no lower than 0.3 of the requested size. The 1 taken off leaves room for
    // rounding.
    EXPECT_GE(digits.fontSize, large.baseSize * 1.5 * 0.3 - 1);
    for (CountdownLineRole role : {CountdownLineRole::currentClip, CountdownLineRole::nextClip})
        EXPECT_EQ(large.line(role)->fontSize, normal.line(role)->fontSize);

    // Nine characters, still at the scale of 1.5, on a narrow tall, a large and a small surface.
    for (const QSizeF surface : {QSizeF(60, 4000), QSizeF(1920, 1080), QSizeF(220, 110)}) {
        state.formatted = QStringLiteral("100:00:00");
        const CountdownPicture fitted = layoutCountdown(state, surface);
        EXPECT_LE(fitted.line(CountdownLineRole::digits)->rect.width(), surface.width() + 1);
    }
}

TEST(CountdownLayout, LargeNameLinesShrinkTheDigitsSoTheStackFitsTheHeight) {
    CountdownState state = playing(QStringLiteral("00:07"));
    state.currentClipName = QStringLiteral("Opening");
    state.nextClipName = QStringLiteral("Walkup");
    state.currentScale = 0.5;
    state.nextScale = 0.5;
    // The base is half the height, 200, so each name line asks for 100. Together with the digits
    // that is already 400 before the gaps are added, and only the digits may give way.
    const CountdownPicture picture = layoutCountdown(state, QSizeF(3000, 400));
    EXPECT_GE(picture.lines.front().rect.top(), -0.5);
    EXPECT_LE(picture.lines.back().rect.bottom(), 400.5);
    EXPECT_LT(picture.line(CountdownLineRole::digits)->fontSize, picture.baseSize);
    EXPECT_EQ(picture.line(CountdownLineRole::currentClip)->fontSize, picture.baseSize * 0.5);
}

TEST(CountdownLayout, NameLinesKeepNinePointsAndLoseCharactersInTheMiddle) {
    CountdownState state = playing(QStringLiteral("00:00:07"));
    state.currentClipName = QStringLiteral("Opening_Sizzle_for_the_annual_conference_keynote_final_v3");
    state.nextClipName = QStringLiteral("Keynote");
    state.bookmarkName = QStringLiteral("CEO enters the stage from the left");
    state.bookmarkFormatted = QStringLiteral("00:00:02");
    // The base is 0.88 × 220 / 4.96, about 39, so the names at 0.16 would be about 6.2 and the
    // bookmark at 0.2 about 7.8. Both are raised to 9, and the long texts then have to be cut to
    // the width.
    const CountdownPicture picture = layoutCountdown(state, QSizeF(220, 110));
    for (CountdownLineRole role :
         {CountdownLineRole::currentClip, CountdownLineRole::nextClip, CountdownLineRole::bookmark})
        EXPECT_EQ(picture.line(role)->fontSize, 9);

    const QString shown = textOf(*picture.line(CountdownLineRole::currentClip));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Open"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("v3"))) << shown.toStdString();
    // U+2026 is the ellipsis that replaces the middle, so that the start of the name and its
    // version at the end both stay readable.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(picture.line(CountdownLineRole::currentClip)->rect.width(), 220 + 1);
    // The bookmark has a narrower limit than the clip lines: 0.94 × 220 = 206.8.
    EXPECT_LE(picture.line(CountdownLineRole::bookmark)->rect.width(), 0.94 * 220 + 1);
}

TEST(CountdownLayout, ClipMarkersBecomeSymbolsOnlyAfterASpace) {
    struct Case {
        const char16_t* name;
        const char16_t* text;
        const char* symbol;
    };
    // A marker counts only as the last character with a space before it, and that space is removed
    // with it. Without the space the character stays in the name, and an earlier marker is left
    // alone.
    const Case cases[] = {
        {u"Sizzle \u21BB", u"Sizzle", "repeat"},
        {u"Walkup \u2192", u"Walkup", "forward.fill"},
        {u"Finale \u21BA", u"Finale", "arrow.uturn.up"},
        {u"Finale\u21BA", u"Finale\u21BA", ""},
        {u"A \u2192 \u21BB", u"A \u2192", "repeat"},  // only the last marker
        {u"Plain", u"Plain", ""},
    };
    for (const Case& c : cases) {
        const MarkedName marked = splitClipMarker(QString::fromUtf16(c.name));
        EXPECT_EQ(marked.name, QString::fromUtf16(c.text));
        EXPECT_EQ(marked.symbol, QLatin1String(c.symbol));
    }

    CountdownState state = playing(QStringLiteral("00:00:07"));
    state.currentClipName = QStringLiteral("Finale \u21BA");
    state.nextClipName = QStringLiteral("Walkup \u2192");
    const CountdownPicture picture = layoutCountdown(state, QSizeF(1280, 720));
    const CountdownLine& current = *picture.line(CountdownLineRole::currentClip);
    // The layout puts a space back after the name to separate it from the symbol, although
    // splitClipMarker removed it.
    EXPECT_EQ(textOf(current), QStringLiteral("Finale "));
    EXPECT_EQ(current.symbol, QStringLiteral("arrow.uturn.up"));
    EXPECT_TRUE(current.rect.contains(current.symbolRect.center()));
    EXPECT_EQ(current.color, countdownColorValue(CountdownColor::gray));

    const CountdownLine& next = *picture.line(CountdownLineRole::nextClip);
    ASSERT_EQ(next.runs.size(), 2u);
    EXPECT_EQ(next.runs[0].text, QStringLiteral("Next:"));
    EXPECT_TRUE(next.runs[0].font.bold());
    EXPECT_TRUE(next.runs[0].font.underline());
    // The space after the colon belongs to the second run, which keeps the underline from reaching
    // past "Next:".
    EXPECT_EQ(next.runs[1].text, QStringLiteral(" Walkup "));
    EXPECT_FALSE(next.runs[1].font.underline());
    EXPECT_EQ(next.symbol, QStringLiteral("forward.fill"));
}

TEST(CountdownLayout, TheStackIsCentredAndTheBookmarkHangsBelowWithoutMovingIt) {
    CountdownState state = playing(QStringLiteral("00:01:07"));
    state.currentClipName = QStringLiteral("Opening");
    state.nextClipName = QStringLiteral("Walkup");
    const QSizeF size(1280, 720);
    const CountdownPicture without = layoutCountdown(state, size);
    ASSERT_EQ(without.lines.size(), 3u);
    // The middle of the stack is half the height, 720 / 2 = 360. The gaps checked below are 0.02 ×
    // 720 = 14.4 each.
    EXPECT_NEAR((without.lines.front().rect.top() + without.lines.back().rect.bottom()) / 2, 360, 0.5);
    for (std::size_t i = 1; i < without.lines.size(); ++i)
        EXPECT_NEAR(without.lines[i].rect.top() - without.lines[i - 1].rect.bottom(), 0.02 * 720, 1e-9);
    for (const CountdownLine& line : without.lines) EXPECT_NEAR(line.rect.center().x(), 640, 1e-9);

    state.bookmarkName = QStringLiteral("CEO enters");
    state.bookmarkFormatted = std::nullopt;
    EXPECT_EQ(layoutCountdown(state, size).line(CountdownLineRole::bookmark), nullptr)
        << "a bookmark without its time shows no line";

    state.bookmarkFormatted = QStringLiteral("00:00:55");
    state.bookmarkColor = CountdownColor::yellow;
    const CountdownPicture with = layoutCountdown(state, size);
    // The rectangles must match exactly: adding a bookmark neither shifts nor shrinks the digits,
    // so they do not jump when one comes up during playback.
    EXPECT_EQ(with.line(CountdownLineRole::digits)->rect, without.line(CountdownLineRole::digits)->rect);
    const CountdownLine& bookmark = *with.line(CountdownLineRole::bookmark);
    EXPECT_EQ(textOf(bookmark), QStringLiteral("\u2691 CEO enters \u2014 00:00:55"));
    EXPECT_NEAR(bookmark.rect.top(), with.line(CountdownLineRole::nextClip)->rect.bottom() + 0.02 * 720, 1e-9);
    // The base here is 0.88 × 1280 / 4.96, about 227, which makes the bookmark about 45.4, well
    // above the minimum of 9.
    EXPECT_NEAR(bookmark.fontSize, with.baseSize * 0.2, 1e-9);
    EXPECT_EQ(bookmark.color, countdownColorValue(CountdownColor::yellow));
}

}  // namespace
}  // namespace orvelo
