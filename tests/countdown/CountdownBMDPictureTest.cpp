// The countdown's DeckLink picture: which lines a state gives, with their sizes, weights and
// colours, and where they land in the 1920 × 1080 BGRA frame.
#include "countdown/CountdownBMDOutput.h"
#include "countdown/CountdownBMDPicture.h"

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <climits>
#include <vector>

namespace orvelo {
namespace {

// Checks the picture in two stages: first the list of lines that countdownPictureLines makes from
// a state, compared field by field, then the pixels that CountdownBMDOutput::render returns for a
// state. The helper here supplies a state with a clip, both names and a complete bookmark, and the
// cases change a few fields of a copy. Its four lines have four different colours, so inkOf can
// find a line in the rendered frame by colour alone and give its bounds. Positions are shares of
// the height, counted from the bottom in the list and from the top in the pixel checks.
CountdownState fullState() {
    CountdownState state;
    state.hasClip = true;
    state.isPlaying = true;
    state.remainingSeconds = 3725;
    state.formatted = QStringLiteral("01:02:05");
    state.colorName = CountdownColor::red;
    state.currentClipName = QStringLiteral("Opening titles");
    state.nextClipName = QStringLiteral("Interview");
    state.bookmarkName = QStringLiteral("Cue");
    state.bookmarkRemaining = 30;
    state.bookmarkFormatted = QStringLiteral("00:00:30");
    state.currentColor = CountdownColor::yellow;
    state.bookmarkColor = CountdownColor::blue;
    state.nextColor = CountdownColor::green;
    return state;
}

QColor grey() { return QColor::fromRgbF(0.62f, 0.62f, 0.62f); }

TEST(CountdownPictureLines, EachStateGivesItsLinesInDrawingOrder) {
    struct Line {
        const char* text;
        double size;
        QFont::Weight weight;
        QColor color;
        // Share of the frame height measured upwards, so 0.86 is near the top. The pixel test
        // below uses the complement: 1 - 0.86 = 0.14 from the top.
        double fromBottom;
        // Number of leading characters drawn bold and underlined. It is 5 for "Next:", which
        // leaves the space after the colon plain, and 0 for a line without a prefix.
        int prefix;
    };
    struct Case {
        const char* name;
        CountdownState state;
        std::vector<Line> lines;
    };
    CountdownState noClip;
    noClip.colorName = CountdownColor::red;
    // The names scale with the digits' final size, not with the full 340 points: 340 × 0.3 = 102,
    // and 102 × 0.08 = 8.16, which is raised to 20. Taken from 340 the result would be 27.2, and
    // the minimum would not show.
    CountdownState tinyNames = fullState();
    tinyNames.digitsScale = 0.3;
    tinyNames.currentScale = tinyNames.nextScale = tinyNames.bookmarkScale = 0.08;
    // The bookmark line needs both its name and its formatted time. This state and the next each
    // drop one of the two, and both must lose the whole line rather than show half of it.
    CountdownState bookmarkWithoutTime = fullState();
    bookmarkWithoutTime.bookmarkFormatted.reset();
    CountdownState bookmarkTimeWithoutName = fullState();
    bookmarkTimeWithoutName.bookmarkName.reset();
    CountdownState bigNames = fullState();
    bigNames.currentScale = 0.5;

    // Built with fromRgbF because QColor equality compares the stored 16-bit components. A colour
    // made from bytes would differ: 0.84 is stored as 55049, while the byte 214 gives 214 × 257 =
    // 54998.
    const QColor red = QColor::fromRgbF(1.0f, 0.23f, 0.19f);
    const QColor yellow = QColor::fromRgbF(1.0f, 0.84f, 0.2f);
    const QColor blue = QColor::fromRgbF(0.25f, 0.6f, 1.0f);
    const QColor green = QColor::fromRgbF(0.2f, 0.85f, 0.35f);
    const Line digits{"01:02:05", 340, QFont::Bold, red, 0.55, 0};
    const Line current{"Opening titles", 340 * 0.16, QFont::Medium, yellow, 0.86, 0};
    const Line bookmark{"\u2691 Cue \u2014 00:00:30", 340 * 0.2, QFont::DemiBold, blue, 0.14, 0};
    const Line next{"Next: Interview", 340 * 0.16, QFont::Medium, green, 0.26, 5};
    const Case cases[] = {
        {"every line", fullState(), {digits, current, bookmark, next}},
        {"no clip: grey digits whatever the colour", noClip, {{"--:--:--", 340, QFont::Bold, grey(), 0.55, 0}}},
        {"names never below 20 points",
         tinyNames,
         {{"01:02:05", 102, QFont::Bold, red, 0.55, 0},
          {"Opening titles", 20, QFont::Medium, yellow, 0.86, 0},
          {"\u2691 Cue \u2014 00:00:30", 20, QFont::DemiBold, blue, 0.14, 0},
          {"Next: Interview", 20, QFont::Medium, green, 0.26, 5}}},
        {"bookmark name without its time", bookmarkWithoutTime, {digits, current, next}},
        {"bookmark time without its name", bookmarkTimeWithoutName, {digits, current, next}},
        {"a large scale", bigNames, {digits, {"Opening titles", 170, QFont::Medium, yellow, 0.86, 0}, bookmark, next}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = countdownPictureLines(c.state);
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, QString::fromUtf8(c.lines[i].text));
            EXPECT_DOUBLE_EQ(lines[i].size, c.lines[i].size) << lines[i].text.toStdString();
            EXPECT_EQ(lines[i].weight, c.lines[i].weight);
            EXPECT_EQ(lines[i].color, c.lines[i].color);
            EXPECT_DOUBLE_EQ(lines[i].heightFromBottom, c.lines[i].fromBottom);
            EXPECT_EQ(lines[i].boldUnderlinedPrefix, c.lines[i].prefix);
        }
    }
}

TEST(CountdownPictureLines, EachColourNameHasItsComponents) {
    struct Case {
        CountdownColor color;
        float red, green, blue;
    };
    const Case cases[] = {{CountdownColor::white, 1, 1, 1},
                          {CountdownColor::yellow, 1, 0.84f, 0.2f},
                          {CountdownColor::orange, 1, 0.58f, 0.1f},
                          {CountdownColor::red, 1, 0.23f, 0.19f},
                          {CountdownColor::green, 0.2f, 0.85f, 0.35f},
                          {CountdownColor::blue, 0.25f, 0.6f, 1},
                          {CountdownColor::gray, 0.62f, 0.62f, 0.62f}};
    for (const Case& c : cases) EXPECT_EQ(countdownPictureColor(c.color), QColor::fromRgbF(c.red, c.green, c.blue));
}

// Where the pixels of exactly one colour lie in the picture.
struct Ink {
    // Starts as an empty box turned inside out, so the first matching pixel sets all four bounds
    // through min and max. While count is 0 the bounds and both middles mean nothing.
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    int count = 0;
    double middleRow() const { return (top + bottom) / 2.0; }
    double middleColumn() const { return (left + right) / 2.0; }
};

// Compares all four bytes exactly, so the blended pixels at the edges of smooth text are left out
// and only fully covered ones count. The bounds can therefore lie slightly inside the drawn shape.
Ink inkOf(const QImage& image, QColor color) {
    // Blue, green, red, alpha in memory.
    const uint8_t wanted[4] = {uint8_t(color.blue()), uint8_t(color.green()), uint8_t(color.red()), 255};
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (!std::equal(wanted, wanted + 4, row + 4 * x)) continue;
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ++ink.count;
        }
    }
    return ink;
}

TEST(CountdownPicture, LinesLandCentredAtTheirHeightsInBgraOnOpaqueBlack) {
    const QImage picture = CountdownBMDOutput::render(fullState());
    ASSERT_EQ(picture.width(), 1920);
    ASSERT_EQ(picture.height(), 1080);
    // Four bytes for each of 1920 pixels, with no padding: 1920 × 4 = 7680, and 7680 × 1080 =
    // 8294400 bytes. The byte indexing below relies on four bytes per pixel.
    ASSERT_EQ(picture.bytesPerLine(), 7680);
    ASSERT_EQ(picture.sizeInBytes(), 8294400);
    for (int y = 0; y < picture.height(); ++y) {
        const uint8_t* row = picture.constScanLine(y);
        // An assertion that ends the test at the first bad pixel; one that carried on could report
        // up to 1920 × 1080 = 2073600 failures.
        for (int x = 0; x < picture.width(); ++x) ASSERT_EQ(row[4 * x + 3], 255) << "opaque at " << x << "," << y;
    }
    const uint8_t* corner = picture.constScanLine(0);
    // The OR of the three colour bytes is 0 only if each of them is 0.
    EXPECT_EQ(corner[0] | corner[1] | corner[2], 0) << "black ground";

    struct Case {
        const char* line;
        QColor color;
        double fromTop;
    };
    // Lines from the top: current clip 14 %, digits 45 %, next clip 74 %, bookmark 86 %.
    const Case cases[] = {{"digits", QColor::fromRgbF(1.0f, 0.23f, 0.19f), 0.45},
                          {"current clip", QColor::fromRgbF(1.0f, 0.84f, 0.2f), 0.14},
                          {"next clip", QColor::fromRgbF(0.2f, 0.85f, 0.35f), 0.74},
                          {"bookmark", QColor::fromRgbF(0.25f, 0.6f, 1.0f), 0.86}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Ink ink = inkOf(picture, c.color);
        // Has to come before the middles are read, since they are meaningless for an empty Ink.
        ASSERT_GT(ink.count, 200) << "the line is drawn in its colour";
        // The tolerance is 32.4 rows, and 38.4 columns below, because the middle of the inked
        // pixels depends on the letters' shapes and need not be the exact middle of the text line.
        EXPECT_NEAR(ink.middleRow(), 1080 * c.fromTop, 1080 * 0.03);
        EXPECT_NEAR(ink.middleColumn(), 960, 1920 * 0.02);
    }
    const Ink digits = inkOf(picture, QColor::fromRgbF(1.0f, 0.23f, 0.19f));
    EXPECT_GT(digits.bottom - digits.top, 200) << "digits of 340 points";
}

TEST(CountdownPicture, TheNextPrefixIsUnderlinedInTheLinesColour) {
    CountdownState state;
    state.hasClip = true;
    // A one-letter name keeps the line short, so the "Next:" prefix takes up more than half of its
    // width. The final check depends on that. The digits get an empty text to keep them out of the
    // picture.
    state.nextClipName = QStringLiteral("x");
    state.nextColor = CountdownColor::green;
    state.formatted = QString();
    const Ink ink = inkOf(CountdownBMDOutput::render(state), QColor::fromRgbF(0.2f, 0.85f, 0.35f));
    ASSERT_GT(ink.count, 0);
    // The underline is a row of the line's colour under the whole prefix: the widest row.
    const QImage picture = CountdownBMDOutput::render(state);
    int widestRun = 0;
    for (int y = ink.top; y <= ink.bottom; ++y) {
        int run = 0;
        const uint8_t* row = picture.constScanLine(y);
        for (int x = ink.left; x <= ink.right; ++x) {
            // Byte 1 is green, about 217 at full strength for this colour. A limit of 100 also
            // accepts partly blended pixels, so a soft spot in the underline does not end the run,
            // while the dark gaps between letters do.
            const bool lit = row[4 * x + 1] > 100;
            run = lit ? run + 1 : 0;
            widestRun = std::max(widestRun, run);
        }
    }
    EXPECT_GT(widestRun, (ink.right - ink.left) / 2) << "an unbroken underline under \"Next:\"";
}

TEST(CountdownPicture, TextWiderThanTheFrameIsCutAtBothEdges) {
    CountdownState state;
    state.hasClip = true;
    state.colorName = CountdownColor::white;
    state.formatted = QStringLiteral("8888888888888888");
    const Ink ink = inkOf(CountdownBMDOutput::render(state), Qt::white);
    // The limits leave 120 columns at each side, because the frame's edge may fall into a gap
    // between or inside the digits. If no white were found, left would still be INT_MAX and this
    // check would fail.
    EXPECT_LT(ink.left, 120);
    EXPECT_GT(ink.right, 1800);
    EXPECT_GT(ink.bottom - ink.top, 200) << "kept at full size, not shrunk to fit";
}

}  // namespace
}  // namespace orvelo
