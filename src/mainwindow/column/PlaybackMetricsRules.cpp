/*
 * Derives the contents of the metrics bar from plain values, without touching any widget.
 * metricsInputs first reduces the playback state and output settings to a few facts; fpsReadout
 * then turns these into one of four readout states. metricsGauges works separately from the device
 * metrics and chooses between a device gauge and a dropped-frames warning. The results are plain
 * structs that can be compared.
 */
#include "mainwindow/column/PlaybackMetricsRules.h"

#include "player/PlaybackState.h"
#include "player/VideoPlayer.h"
#include "player/VideoPlayerRules.h"

#include <algorithm>
#include <cmath>

namespace orvelo {
namespace {

constexpr double kLiveFpsFloor = 1.0;
constexpr double kSmoothHealthy = 0.85;
constexpr double kSmoothFair = 0.55;
constexpr std::int64_t kDroppedShownFrom = 3;

QString rateText(double fps) { return QString::asprintf("%.2f fps", fps); }

QString droppedText(std::int64_t framesDropped) {
    return QStringLiteral("⚠ ") + QString::number(framesDropped) + QStringLiteral(" dropped");
}

// A capacity below 2 counts as 1, so that an empty or single-frame ring never divides by 0.
int usableCapacity(int capacity) { return capacity < 2 ? 1 : capacity; }

// Expects a capacity already passed through usableCapacity. The clamp limits the bar but not the
// count text: level 12 of 10 fills the bar fully and still reads "12/10".
double fillOf(int level, int capacity) { return std::clamp(double(level) / capacity, 0.0, 1.0); }

}  // namespace

MetricsInputs metricsInputs(bool fileLoaded, const PlaybackState& playback, double deviceFPS, double nativeFps,
                            AJAOutputMode outputMode, AJAOutputFormat defaultOutputFormat) {
    MetricsInputs inputs;
    inputs.loaded = fileLoaded;
    inputs.activelyPlaying = playback.isPlaying && !playback.isPaused;
    // Both conditions are needed: a rate left over from earlier playback does not count while
    // paused, and a reading of exactly 1.0 is not yet live.
    inputs.hasLiveFps = inputs.activelyPlaying && deviceFPS > kLiveFpsFloor;
    inputs.nativeFps = nativeFps;
    // In fixed mode the card's rate is set by the output format, whatever the clip's rate.
    // Otherwise this is 0 when there is no current row, which later rules out the warming-up
    // state.
    inputs.targetRate = outputMode == AJAOutputMode::fixed ? outputFormatSpec(defaultOutputFormat).fps : nativeFps;
    return inputs;
}

// The order of the tests sets the priority: idle, then a live measurement, then the target rate as
// a stand-by, then unknown. deviceFPS should be the same reading that metricsInputs was given,
// because hasLiveFps was decided from it.
FpsReadout fpsReadout(const MetricsInputs& inputs, double deviceFPS, double deviceSmoothness) {
    FpsReadout readout;
    if (!inputs.loaded) {
        readout.state = FpsReadoutState::idle;
        readout.dotOpacity = 0.4;
        readout.mainText = QStringLiteral("Idle — no clip loaded");
        readout.mainTone = Tone::secondary;
        readout.monospaced = false;
        // Returning here leaves the native rate and the help empty, even if nativeFps is set.
        return readout;
    }
    if (inputs.nativeFps > 0) readout.nativeText = QString::asprintf("(native %.2f)", inputs.nativeFps);
    if (inputs.hasLiveFps) {
        readout.state = FpsReadoutState::live;
        // Both limits are inclusive: 0.85 is green, 0.84 and 0.55 are yellow, 0.54 is red.
        readout.dotTone = deviceSmoothness >= kSmoothHealthy ? Tone::green
                          : deviceSmoothness >= kSmoothFair  ? Tone::yellow
                                                             : Tone::red;
        readout.mainText = rateText(deviceFPS);
        readout.help = QStringLiteral("Measured at the AJA SDI emit path. Smoothness: ") +
                       QString::asprintf("%.0f%%", deviceSmoothness * 100) + QStringLiteral(".");
    } else if (inputs.activelyPlaying && inputs.targetRate > 0) {
        readout.state = FpsReadoutState::warmingUp;
        readout.dotTone = Tone::green;
        readout.mainText = rateText(inputs.targetRate);
        readout.help =
            QStringLiteral("Warming up — showing target output rate until the device sampler stabilises (~2 s).");
    } else {
        // Reached when paused or stopped, and also when playing with neither a live rate nor a
        // target rate.
        readout.state = FpsReadoutState::unknown;
        readout.dotOpacity = 0.4;
        readout.mainText = QStringLiteral("— fps");
        readout.mainTone = Tone::secondary;
    }
    return readout;
}

BufferGauge ramBufferGauge(int level, int capacity) {
    const int shownCapacity = usableCapacity(capacity);
    BufferGauge gauge;
    gauge.label = QStringLiteral("RAM buffer");
    gauge.fill = fillOf(level, shownCapacity);
    // Here a low level is the warning sign: 1 of 8 is 0.125 and yellow, 2 of 8 is 0.25 and green.
    gauge.fillTone = gauge.fill < 0.2 ? Tone::yellow : Tone::green;
    gauge.countText = QString::number(level) + QLatin1Char('/') + QString::number(shownCapacity);
    gauge.help = QStringLiteral(
        "Host-side ring of decoded frames the decoder thread has produced ahead of the emit thread. Running near-full "
        "is the goal — that means the decoder is staying comfortably ahead of vsync. Falling toward empty would mean "
        "the decoder can't keep up. Configure depth in Settings → Playback.");
    return gauge;
}

BufferGauge deviceBufferGauge(int level, int capacity, std::int64_t framesDropped) {
    const int shownCapacity = usableCapacity(capacity);
    BufferGauge gauge;
    gauge.label = QStringLiteral("Device buffer");
    gauge.fill = fillOf(level, shownCapacity);
    // The scale runs the other way from the RAM gauge: a full ring is the warning. With a capacity
    // of 10, level 8 is green, 9 yellow and 10 red, and an empty ring stays green.
    gauge.fillTone = gauge.fill >= 1.0 ? Tone::red : gauge.fill >= 0.9 ? Tone::yellow : Tone::green;
    gauge.countText = QString::number(level) + QLatin1Char('/') + QString::number(shownCapacity);
    // One or two drops are not mentioned; the text appears from the third.
    if (framesDropped >= kDroppedShownFrom) gauge.droppedText = droppedText(framesDropped);
    gauge.help = QStringLiteral(
        "Autocirculate ring on the AJA device. The bar shows frames DMA'd to the card that haven't been displayed yet. "
        "Driver consumes one per vsync. \"Dropped\" counts underruns where the host didn't deliver in time.");
    return gauge;
}

MetricsGauges metricsGauges(bool loaded, const DeviceMetrics& metrics) {
    MetricsGauges gauges;
    if (!loaded) return gauges;
    gauges.ram = ramBufferGauge(metrics.ramBufferLevel, metrics.ramBufferCapacity);
    // A capacity of 0 means there is no device ring. The drop count then has no gauge to appear in
    // and gets its own warning, so device and droppedWarning are never both set.
    if (metrics.deviceBufferCapacity >= 1) {
        gauges.device =
            deviceBufferGauge(metrics.deviceBufferLevel, metrics.deviceBufferCapacity, metrics.framesDropped);
    } else if (metrics.framesDropped >= kDroppedShownFrom) {
        gauges.droppedWarning = DroppedFramesWarning{
            droppedText(metrics.framesDropped),
            QStringLiteral("Frames that missed their refresh slot on the external display — the machine can't keep "
                           "up (close other apps, or lower the clip resolution).")};
    }
    return gauges;
}

}  // namespace orvelo
