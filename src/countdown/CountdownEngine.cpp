/*
 * Turns playback figures and the countdown settings into one CountdownState and announces it only
 * when it differs from the stored one. publish builds the state on the calling thread, then has
 * store run on the thread the engine belongs to. Within build, the whole seconds come first,
 * because both the digits' text and the warning colour are derived from them. Styling is applied
 * last, with or without a clip, and colour or format names that are not recognised fall back to
 * fixed defaults.
 */
#include "countdown/CountdownEngine.h"

#include "core/RemainingSeconds.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvelo {

namespace {

CountdownColor colorOr(const QString& name, CountdownColor fallback) {
    return countdownColorNamed(name).value_or(fallback);
}

// Turns a percentage into a factor held within the bounds: with 0.08 and 0.5, 25 gives 0.25, 2
// gives 0.08 and 90 gives 0.5.
double percentScale(qint64 percent, double lowest, double highest) {
    return std::clamp(static_cast<double>(percent) / 100.0, lowest, highest);
}

}  // namespace

CountdownEngine::CountdownEngine(AppSettings& settings, QObject* parent) : QObject(parent), settings_(settings) {}

void CountdownEngine::publish(bool hasClip, bool isPlaying, std::int64_t framesLeft, double frameRate,
                              const QString& currentClipName, const QString& nextClipName,
                              const std::optional<QString>& bookmarkName,
                              std::optional<std::int64_t> bookmarkFramesLeft) {
    const CountdownState next = build(settings_, hasClip, isPlaying, framesLeft, frameRate, currentClipName,
                                      nextClipName, bookmarkName, bookmarkFramesLeft);
    if (QThread::currentThread() == thread()) {
        store(next);
        return;
    }
    // From another thread the call is queued to the engine's event loop. The lambda carries its
    // own copy of the state, since the local one is gone by the time it runs.
    QMetaObject::invokeMethod(this, [engine = QPointer<CountdownEngine>(this), next] {
        if (engine) engine->store(next);
    });
}

CountdownState CountdownEngine::build(const AppSettings& settings, bool hasClip, bool isPlaying,
                                      std::int64_t framesLeft, double frameRate, const QString& currentClipName,
                                      const QString& nextClipName, const std::optional<QString>& bookmarkName,
                                      std::optional<std::int64_t> bookmarkFramesLeft) {
    const CountdownFormat format =
        countdownFormatNamed(settings.countdownFormat.value()).value_or(CountdownFormat::hhmmss);
    CountdownState state;
    if (hasClip) {
        // A rate below 1, or not a number, counts as 1.
        const double fps = std::isnan(frameRate) ? 1.0 : std::max(frameRate, 1.0);
        state.hasClip = true;
        state.isPlaying = isPlaying;
        // Negative frame counts are treated as zero: 50 frames at 25 per second leave 2.0 seconds,
        // and -5 frames leave 0.0.
        state.remainingExact = static_cast<double>(std::max<std::int64_t>(framesLeft, 0)) / fps;
        state.remainingSeconds = remainingWholeSeconds(framesLeft, fps);
        state.formatted = countdownText(format, state.remainingSeconds);
        state.colorName = resolveColor(state.remainingSeconds, settings);
        if (settings.countdownShowClipNames.value()) {
            state.currentClipName = currentClipName;
            state.nextClipName = nextClipName;
        }
        // The bookmark needs the setting, a name and a frame count together; if one is absent, its
        // fields keep their defaults.
        if (settings.countdownShowBookmark.value() && bookmarkName && bookmarkFramesLeft) {
            state.bookmarkName = *bookmarkName;
            state.bookmarkRemaining = remainingWholeSeconds(*bookmarkFramesLeft, fps);
            state.bookmarkFormatted = countdownText(format, *state.bookmarkRemaining);
        }
    } else {
        // With no clip there is no time to compare with the thresholds, so the digits take the
        // base colour.
        state.colorName = colorOr(settings.countdownBaseColor.value(), CountdownColor::white);
    }
    applyStyling(state, settings);
    return state;
}

CountdownColor CountdownEngine::resolveColor(std::int64_t remaining, const AppSettings& settings) {
    struct Threshold {
        qint64 seconds;
        CountdownColor color;
    };
    std::vector<Threshold> thresholds;
    if (settings.countdownT1Enabled.value())
        thresholds.push_back(
            {settings.countdownT1Seconds.value(), colorOr(settings.countdownT1Color.value(), CountdownColor::orange)});
    if (settings.countdownT2Enabled.value())
        thresholds.push_back(
            {settings.countdownT2Seconds.value(), colorOr(settings.countdownT2Color.value(), CountdownColor::red)});
    // At equal seconds the first threshold keeps its place and wins.
    std::stable_sort(thresholds.begin(), thresholds.end(),
                     [](const Threshold& a, const Threshold& b) { return a.seconds < b.seconds; });
    // Ascending order lets the tightest threshold win: with limits of 30 and 10, 8 seconds left
    // takes the colour of 10, 20 takes that of 30, and 31 falls through to the base colour.
    for (const Threshold& threshold : thresholds)
        if (remaining <= threshold.seconds) return threshold.color;
    return colorOr(settings.countdownBaseColor.value(), CountdownColor::white);
}

void CountdownEngine::applyStyling(CountdownState& state, const AppSettings& settings) {
    state.currentColor = colorOr(settings.countdownCurrentColor.value(), CountdownColor::gray);
    state.nextColor = colorOr(settings.countdownNextColor.value(), CountdownColor::gray);
    state.bookmarkColor = colorOr(settings.countdownBookmarkColor.value(), CountdownColor::white);
    state.currentScale = percentScale(settings.countdownCurrentSize.value(), 0.08, 0.5);
    state.nextScale = percentScale(settings.countdownNextSize.value(), 0.08, 0.5);
    state.bookmarkScale = percentScale(settings.countdownBookmarkSize.value(), 0.08, 0.5);
    // The digits have a wider range than the other lines: 100 gives 1.0 here but would be held to
    // 0.5 above.
    state.digitsScale = percentScale(settings.countdownDigitsSize.value(), 0.3, 1.5);
}

void CountdownEngine::store(const CountdownState& state) {
    if (state == state_) return;
    // Stored before the signal, so a directly connected slot that calls state() reads the new
    // value.
    state_ = state;
    emit stateChanged();
}

}  // namespace orvelo
