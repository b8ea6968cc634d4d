// The countdown model: the digits and their rounding, the warning colours, the line styling
// from the settings, and a state published only when it changed (from any thread, stored on
// the main thread).
#include "countdown/CountdownEngine.h"
#include "settings/AppSettings.h"

#include "../settings/SettingsTestStore.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <thread>

namespace orvelo {
namespace {

// Exercises the countdown model from its pure functions up to its signal. The static functions
// build, resolveColor and applyStyling turn frames, names and settings into a CountdownState
// without touching an engine, so those tests only compare return values. publish takes the same
// playback values on a live engine, and its tests count stateChanged. The fixture gives each test
// fresh settings, and the members must stay in this order because the settings use the store and
// the engine uses the settings.
class Countdown : public testing::Test {
protected:
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    CountdownEngine engine{settings};
};

TEST(CountdownText, EachFormatHoldsItsHighestUnitUnwrapped) {
    struct Case {
        std::int64_t seconds;
        const char* hhmmss;
        const char* mmss;
        const char* plain;
    };
    // The largest unit grows instead of wrapping: 3725 s is 1 h 2 min 5 s, but 62 min 5 s in the
    // minutes format, and 360000 s is 100 hours. Negative input reads as zero.
    const Case cases[] = {{0, "00:00:00", "00:00", "0"},
                          {7, "00:00:07", "00:07", "7"},
                          {3725, "01:02:05", "62:05", "3725"},
                          {360000, "100:00:00", "6000:00", "360000"},
                          {-5, "00:00:00", "00:00", "0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(countdownText(CountdownFormat::hhmmss, c.seconds), QLatin1String(c.hhmmss));
        EXPECT_EQ(countdownText(CountdownFormat::mmss, c.seconds), QLatin1String(c.mmss));
        EXPECT_EQ(countdownText(CountdownFormat::seconds, c.seconds), QLatin1String(c.plain));
    }
}

TEST(CountdownColorTable, EachNameHasItsScreenColourAndCssAndRoundTripsItsRawValue) {
    struct Case {
        CountdownColor color;
        const char* name;
        double red;
        double green;
        double blue;
        const char* css;
    };
    // The CSS bytes are the components times 255, rounded: for yellow, 0.84 × 255 = 214.2 gives d6
    // and 0.2 × 255 = 51 gives 33.
    const Case cases[] = {{CountdownColor::white, "white", 1.0, 1.0, 1.0, "#ffffff"},
                          {CountdownColor::yellow, "yellow", 1.0, 0.84, 0.2, "#ffd633"},
                          {CountdownColor::orange, "orange", 1.0, 0.58, 0.1, "#ff941a"},
                          {CountdownColor::red, "red", 1.0, 0.23, 0.19, "#ff3b30"},
                          {CountdownColor::green, "green", 0.2, 0.85, 0.35, "#33d959"},
                          {CountdownColor::blue, "blue", 0.25, 0.6, 1.0, "#4099ff"},
                          {CountdownColor::gray, "gray", 0.62, 0.62, 0.62, "#9e9e9e"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor color = countdownColorValue(c.color);
        // The tolerance allows for the rounding inside QColor but is finer than one byte step,
        // 1/255 or about 0.0039.
        EXPECT_NEAR(color.redF(), c.red, 1e-3);
        EXPECT_NEAR(color.greenF(), c.green, 1e-3);
        EXPECT_NEAR(color.blueF(), c.blue, 1e-3);
        EXPECT_EQ(color.alphaF(), 1.0);
        EXPECT_EQ(countdownColorCss(c.color), QLatin1String(c.css));
        // The CSS text is the same colour, to the byte.
        EXPECT_EQ(QColor(QLatin1String(c.css)).rgb(), color.rgb());
        EXPECT_EQ(countdownColorRawValue(c.color), QLatin1String(c.name));
        EXPECT_EQ(countdownColorNamed(QLatin1String(c.name)), c.color);
    }
    for (CountdownFormat format : {CountdownFormat::hhmmss, CountdownFormat::mmss, CountdownFormat::seconds})
        EXPECT_EQ(countdownFormatNamed(countdownFormatRawValue(format)), format);
    // Unknown names give no value rather than a default, and case matters. Each caller supplies
    // its own fallback, as the colour tests below show.
    EXPECT_EQ(countdownColorNamed(QStringLiteral("purple")), std::nullopt);
    EXPECT_EQ(countdownFormatNamed(QStringLiteral("HHMMSS")), std::nullopt);
}

TEST_F(Countdown, TheLastFrameReadsZeroAndARateBelowOneCountsAsOne) {
    settings.countdownFormat.set(QStringLiteral("hhmmss"));
    struct Case {
        std::int64_t frames;
        double fps;
        std::int64_t seconds;
        double exact;
        const char* text;
    };
    // A single frame at 25 fps, 0.04 s, shows 0, while two frames, 0.08 s, already show 1. 300
    // frames at 30000/1001 last 10.01 s and show 10, with the unrounded time kept in
    // remainingExact. Negative frames count as none, and a rate of 0 or NaN as 1, so three frames
    // become 3 s.
    const Case cases[] = {{1, 25, 0, 0.04, "00:00:00"},
                          {2, 25, 1, 0.08, "00:00:01"},
                          {300, 30000.0 / 1001, 10, 300 / (30000.0 / 1001), "00:00:10"},
                          {-3, 25, 0, 0.0, "00:00:00"},
                          {3, 0, 3, 3.0, "00:00:03"},
                          {3, std::nan(""), 3, 3.0, "00:00:03"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        // The arguments after the settings are: has a clip, is playing, frames left, frame rate,
        // current name, next name, bookmark name and frames to the bookmark.
        const CountdownState state =
            CountdownEngine::build(settings, true, true, c.frames, c.fps, {}, {}, std::nullopt, std::nullopt);
        EXPECT_EQ(state.remainingSeconds, c.seconds);
        EXPECT_DOUBLE_EQ(state.remainingExact, c.exact);
        EXPECT_EQ(state.formatted, QLatin1String(c.text));
    }
    const CountdownState lastFrame =
        CountdownEngine::build(settings, true, true, 1, 25, {}, {}, std::nullopt, std::nullopt);
    EXPECT_EQ(lastFrame.colorName, CountdownColor::red) << "the default thresholds: 5 s and less is red";
}

TEST_F(Countdown, WarningThresholdsPickTheDigitColour) {
    settings.countdownBaseColor.set(QStringLiteral("white"));
    settings.countdownT1Enabled.set(true);
    settings.countdownT1Seconds.set(20);
    settings.countdownT1Color.set(QStringLiteral("yellow"));
    settings.countdownT2Enabled.set(true);
    settings.countdownT2Seconds.set(10);
    settings.countdownT2Color.set(QStringLiteral("red"));
    // A threshold includes its own second: 20 is already yellow and 10 already red. At 10 both
    // thresholds are reached, and the lower one decides.
    const std::pair<std::int64_t, CountdownColor> expected[] = {{25, CountdownColor::white},
                                                                {20, CountdownColor::yellow},
                                                                {11, CountdownColor::yellow},
                                                                {10, CountdownColor::red},
                                                                {0, CountdownColor::red}};
    for (const auto& [remaining, color] : expected)
        EXPECT_EQ(CountdownEngine::resolveColor(remaining, settings), color);

    settings.countdownT2Seconds.set(20);  // both at 20 s: the first threshold wins
    EXPECT_EQ(CountdownEngine::resolveColor(15, settings), CountdownColor::yellow);
    settings.countdownT1Color.set(QStringLiteral("purple"));
    // With the second threshold off, the first alone decides at 15 s. Its stored colour is
    // unknown, so the fallback for that threshold, orange, shows.
    settings.countdownT2Enabled.set(false);
    EXPECT_EQ(CountdownEngine::resolveColor(15, settings), CountdownColor::orange);
    settings.countdownBaseColor.set(QStringLiteral("purple"));
    // 30 s is above the threshold, so the base colour applies, and an unknown base colour falls
    // back to white.
    EXPECT_EQ(CountdownEngine::resolveColor(30, settings), CountdownColor::white);
}

TEST_F(Countdown, StylingTakesTheLineColoursAndClampedSizes) {
    struct Case {
        qint64 lineSize;
        qint64 digitSize;
        double line;
        double digits;
    };
    // The settings hold percentages. Line sizes are held between 8 and 50 and digit sizes between
    // 30 and 150, so 5 becomes 0.08, 80 becomes 0.5 and 250 becomes 1.5, while 16 passes through
    // as 0.16.
    for (const Case& c : {Case{5, 10, 0.08, 0.3}, Case{16, 100, 0.16, 1.0}, Case{80, 250, 0.5, 1.5}}) {
        settings.countdownCurrentSize.set(c.lineSize);
        settings.countdownNextSize.set(c.lineSize);
        settings.countdownBookmarkSize.set(c.lineSize);
        settings.countdownDigitsSize.set(c.digitSize);
        CountdownState state;
        CountdownEngine::applyStyling(state, settings);
        EXPECT_DOUBLE_EQ(state.currentScale, c.line);
        EXPECT_DOUBLE_EQ(state.bookmarkScale, c.line);
        EXPECT_DOUBLE_EQ(state.digitsScale, c.digits);
    }
    settings.countdownCurrentColor.set(QStringLiteral("purple"));
    settings.countdownNextColor.set(QStringLiteral("blue"));
    settings.countdownBookmarkColor.set(QStringLiteral("purple"));
    CountdownState state;
    CountdownEngine::applyStyling(state, settings);
    // Unknown names fall back differently for each line: gray for the current clip, white for the
    // bookmark.
    EXPECT_EQ(state.currentColor, CountdownColor::gray);
    EXPECT_EQ(state.nextColor, CountdownColor::blue);
    EXPECT_EQ(state.bookmarkColor, CountdownColor::white);
}

TEST_F(Countdown, NamesAndBookmarkShowOnlyWhenTheSettingsAskAndWithoutAClipOnlyTheBaseColour) {
    settings.countdownShowClipNames.set(false);
    settings.countdownShowBookmark.set(true);
    // Both names are passed in, so an empty current name can only come from the setting. The
    // bookmark is 51 frames away, 51 / 25 = 2.04 s, which is rounded up to 3.
    CountdownState state = CountdownEngine::build(settings, true, false, 100, 25, QStringLiteral("A"),
                                                  QStringLiteral("B"), QStringLiteral("Cue"), 51);
    EXPECT_TRUE(state.currentClipName.isEmpty());
    EXPECT_EQ(state.bookmarkName, QStringLiteral("Cue"));
    EXPECT_EQ(state.bookmarkRemaining, 3);
    settings.countdownShowBookmark.set(false);
    settings.countdownShowClipNames.set(true);
    state = CountdownEngine::build(settings, true, false, 100, 25, QStringLiteral("A"), QStringLiteral("B"),
                                   QStringLiteral("Cue"), 51);
    EXPECT_EQ(state.nextClipName, QStringLiteral("B"));
    EXPECT_FALSE(state.bookmarkName || state.bookmarkRemaining || state.bookmarkFormatted);

    settings.countdownShowBookmark.set(true);
    // The name is given and the setting is on, but there is no distance to the bookmark. The three
    // bookmark fields must be set together or not at all.
    state = CountdownEngine::build(settings, true, false, 100, 25, {}, {}, QStringLiteral("Cue"), std::nullopt);
    EXPECT_FALSE(state.bookmarkName || state.bookmarkRemaining || state.bookmarkFormatted)
        << "no bookmark ahead: all three absent";

    settings.countdownBaseColor.set(QStringLiteral("green"));
    // Without a clip the other input is overridden: "playing" is passed as true and a name is
    // given while names are switched on, yet the state is not playing and has no name.
    state = CountdownEngine::build(settings, false, true, 100, 25, QStringLiteral("A"), {}, std::nullopt, std::nullopt);
    EXPECT_EQ(state.formatted, QStringLiteral("--:--:--"));
    EXPECT_EQ(state.colorName, CountdownColor::green);
    EXPECT_FALSE(state.isPlaying);
    EXPECT_TRUE(state.currentClipName.isEmpty());
}

TEST_F(Countdown, PublishesOnlyChangesAndStoresFromOtherThreadsOnTheMainThread) {
    QSignalSpy changed(&engine, &CountdownEngine::stateChanged);
    // Equal to the state the engine starts with, so listeners hear nothing before the first real
    // change.
    engine.publish(false, false, 0, 25, {}, {}, std::nullopt, std::nullopt);
    EXPECT_EQ(changed.count(), 0) << "the state without a clip is the starting state";
    engine.publish(true, true, 50, 25, {}, {}, std::nullopt, std::nullopt);
    engine.publish(true, true, 50, 25, {}, {}, std::nullopt, std::nullopt);
    EXPECT_EQ(changed.count(), 1);

    // One frame fewer changes the exact time from 2.0 s to 1.96 s, and that is enough to count as
    // a change.
    std::thread other([this] { engine.publish(true, true, 49, 25, {}, {}, std::nullopt, std::nullopt); });
    // Joining first proves that publish has returned, so a count still at 1 means the new state is
    // waiting in the main thread's event queue.
    other.join();
    EXPECT_EQ(changed.count(), 1) << "stored only when the main thread runs";
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1 + 1);
    EXPECT_DOUBLE_EQ(engine.state().remainingExact, 49.0 / 25);
}

TEST_F(Countdown, AStateQueuedFromAnotherThreadIsDroppedWhenTheEngineIsGone) {
    auto* shortLived = new CountdownEngine(settings);
    std::thread other([shortLived] { shortLived->publish(true, true, 40, 25, {}, {}, std::nullopt, std::nullopt); });
    // The thread must be finished before the delete, since it calls a method on the engine. Only
    // the queued store may be left over when the object goes.
    other.join();
    delete shortLived;
    // This is where the queued store would run. The test passes by getting past this line without
    // touching the deleted engine.
    QCoreApplication::processEvents();
    SUCCEED() << "the queued store found no engine and did nothing";
}

}  // namespace
}  // namespace orvelo
