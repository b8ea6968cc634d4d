/*
 * Runs a typed timecode entry from opening to seek. startTimecodeEdit puts the playhead's timecode
 * into the shared view state and raises its editing flag; handleTimecodeSubmit normalises the
 * text, converts it to seconds, seeks and schedules verifySeek, which logs how far the landing is
 * off. The flag's change signal drives followEditing, so the click monitor lives as long as the
 * entry is open, whether a submit or a cancel closes it. The clip and the readout's mode are asked
 * for anew at each step, not kept from the opening.
 */
#include "mainwindow/transport/TimecodeEntryController.h"

#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/AppTime.h"
#include "log/Log.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/transport/TimecodeConversion.h"
#include "mainwindow/transport/TransportFrames.h"
#include "mainwindow/transport/TrimMath.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "ui/ClickMonitor.h"

namespace orvelo {
namespace {

const QString kClosedEntryText = QStringLiteral("00:00:00:00");

// The returned bytes are a temporary that lasts to the end of the full expression, so constData()
// may be used inside a log call but not stored.
QByteArray utf8(const QString& text) { return text.toUtf8(); }

// A product of seconds and rate as a whole frame count, halves away from zero; nothing when
// it has none.
std::optional<std::int64_t> wholeFrames(double seconds, double rate) {
    // This is 2^63, one above the largest 64-bit integer, which a double cannot hold exactly.
    // Hence >= at the top, while -2^63 itself is a valid count. The test must precede the cast,
    // which is undefined for a value out of range.
    constexpr double kFrameLimit = 9223372036854775808.0;
    const double frames = std::round(seconds * rate);
    if (!std::isfinite(frames) || frames >= kFrameLimit || frames < -kFrameLimit) return std::nullopt;
    return static_cast<std::int64_t>(frames);
}

}  // namespace

TimecodeEntryController::TimecodeEntryController(TransportContext context, CenterReadoutHooks readout,
                                                 DebugLogger debugLog, QObject* parent)
    : QObject(parent), context_(context), readout_(std::move(readout)), debugLog_(std::move(debugLog)) {
    // The monitor follows the flag, not the calls in this class, so a change of the flag made
    // elsewhere installs or removes it as well.
    connect(&context_.state, &PlaylistViewState::isEditingTimecodeChanged, this,
            &TimecodeEntryController::followEditing);
}

// The monitor is also a child object, but QObject would delete it after this class's members are
// gone, and its callback uses this controller.
TimecodeEntryController::~TimecodeEntryController() { removeTimecodeFocusMonitor(); }

QString TimecodeEntryController::playheadTimecode() const {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return kClosedEntryText;
    // A scrub position before or past the clip's frames names the first or last frame.
    const std::int64_t frame = std::clamp<std::int64_t>(context_.state.roundedScrubFrame(), 0, lastFrameOf(*row));
    return trimTimecode(frame, *row, readout_.isRelativeMode());
}

void TimecodeEntryController::startTimecodeEdit(bool selectAll) {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    // Stored before the flag goes up, because the field that appears in answer to the flag asks
    // for it.
    selectAllOnTimecodeEntry_ = selectAll;
    PlaylistViewState& state = context_.state;
    // Used for the log lines alone; the entry's text comes from the scrub frame. During a playback
    // reset the time is logged as 0.
    const double time = state.isResettingPlayback() ? 0.0 : context_.player.playbackState().currentTime;
    const QString text = playheadTimecode();
    state.setEditingTimecodeText(text);
    // Raised after the text is in place, so whatever answers the signal finds the playhead's
    // timecode and not the text of the last entry.
    state.setIsEditingTimecode(true);

    const VideoFileInfo& info = row->fileInfo;
    log::line("TIMECODE-EDIT-START", "🎯 === Starting Timecode Edit ===");
    log::line("TIMECODE-EDIT-START",
              log::format("File: %s (%s:%d)", utf8(info.filename).constData(),
                          QFileInfo(QStringLiteral(__FILE__)).fileName().toUtf8().constData(), __LINE__));
    log::line("TIMECODE-EDIT-START", log::format("Current time: %.4f seconds", time));
    log::line("TIMECODE-EDIT-START", log::format("Current frame rate: %.2f fps", info.frameRate));
    log::line("TIMECODE-EDIT-START", log::format("Starting timecode text: %s", utf8(text).constData()));
    log::line("TIMECODE-EDIT-START", log::format("Duration: %.4f seconds", info.duration));
    debugLog_(QStringLiteral("[TIMECODE-EDIT-START] === Starting Timecode Edit ==="), __func__, __LINE__);
    debugLog_(QStringLiteral("[TIMECODE-EDIT-START] Current time: ") + debugNumber(time) + QStringLiteral(" seconds"),
              __func__, __LINE__);
    debugLog_(QStringLiteral("[TIMECODE-EDIT-START] Current frame rate: ") + debugNumber(info.frameRate) +
                  QStringLiteral(" fps"),
              __func__, __LINE__);
    debugLog_(QStringLiteral("[TIMECODE-EDIT-START] Starting timecode text: ") + text, __func__, __LINE__);
}

// A conversion failure closes the entry and resets its text. After a seek attempt, successful or
// not, the entry closes and the typed text stays.
void TimecodeEntryController::handleTimecodeSubmit() {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    PlaylistViewState& state = context_.state;
    const QString typed = state.editingTimecodeText();
    // Text without a numeral becomes the clip's first frame, so Return on an emptied entry seeks
    // to the start of the clip.
    const QString parsed = smartParseTimecode(typed);
    log::line("TIMECODE-SUBMIT", log::format("'%s' -> '%s'", utf8(typed).constData(), utf8(parsed).constData()));
    const std::optional<double> seconds = timecodeToTime(parsed);
    if (!seconds) {
        log::error("TIMECODE-SUBMIT", log::format("failed to parse '%s'", utf8(parsed).constData()));
        state.setIsEditingTimecode(false);
        state.setEditingTimecodeText(kClosedEntryText);
        return;
    }
    const QString number = debugNumber(*seconds);
    log::line("TIMECODE-SUBMIT", log::format("✅ Parsed timecode to target time: %.4f seconds", *seconds));
    log::line("TIMECODE-SUBMIT", log::format("Calling videoPlayer.seekToTime(%.4f)...", *seconds));
    debugLog_(QStringLiteral("[TIMECODE-SUBMIT] Parsed to target time: ") + number + QStringLiteral(" seconds"),
              __func__, __LINE__);
    debugLog_(QStringLiteral("[TIMECODE-SUBMIT] Calling videoPlayer.seekToTime(") + number + QStringLiteral(")..."),
              __func__, __LINE__);
    // True means that the seek has begun, not that it has landed; the landing is looked at after
    // kVerifyDelay.
    if (context_.player.seekToTime(*seconds)) {
        log::line("TIMECODE-SUBMIT", log::format("✅ SUCCESS: Seek initiated to time: %.4f seconds", *seconds));
        debugLog_(QStringLiteral("[TIMECODE-SUBMIT] SUCCESS: Seek initiated to time: ") + number + u's', __func__,
                  __LINE__);
        // The controller may be gone when the delay ends, so the task holds a guarded pointer.
        // Target and clip are copied because the locals end with this call and the playlist may
        // have moved on by then.
        QPointer<TimecodeEntryController> self(this);
        appScheduler().schedule(kVerifyDelay, [self, target = *seconds, clip = *row] {
            if (self) self->verifySeek(target, clip);
        });
    } else {
        log::error("TIMECODE-SUBMIT", log::format("❌ FAILED: Could not seek to time: %.4f seconds", *seconds));
        debugLog_(QStringLiteral("[TIMECODE-SUBMIT] FAILED: Could not seek to time: ") + number + u's', __func__,
                  __LINE__);
    }
    // The text is left alone here: verifySeek logs it as the expected timecode.
    state.setIsEditingTimecode(false);
}

void TimecodeEntryController::cancelTimecodeEntry() {
    PlaylistViewState& state = context_.state;
    // Closing hides the field, and its loss of focus calls this method again. Without this test
    // that second call would wipe the submitted text before verifySeek reads it.
    if (!state.isEditingTimecode()) return;
    state.setIsEditingTimecode(false);
    state.setEditingTimecodeText(kClosedEntryText);
}

QString TimecodeEntryController::smartParseTimecode(const QString& text) const {
    // The namespace must be named: the member of the same name hides the free function.
    return orvelo::smartParseTimecode(text, context_.playlist.currentItem(), readout_.isRelativeMode());
}

std::optional<double> TimecodeEntryController::timecodeToTime(const QString& text) const {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) {
        log::error("TIMECODE-TO-TIME", "❌ ERROR: No current item");
        debugLog_(QStringLiteral("[TIMECODE-TO-TIME] ERROR: No current item"), __func__, __LINE__);
        return std::nullopt;
    }
    const std::optional<TimecodeTarget> target = timecodeTarget(text, *row, readout_.isRelativeMode());
    if (!target) {
        log::error("TIMECODE-TO-TIME", log::format("❌ ERROR: Invalid format '%s'", utf8(text).constData()));
        return std::nullopt;
    }
    // The casts match %lld, since std::int64_t is plain long on some platforms.
    log::line("TIMECODE-TO-TIME", log::format("'%s' DF=%s %s -> abs=%lld linear=%lld -> %.6f s (fps=%.3f)",
                                              utf8(text).constData(), target->dropFrame ? "Y" : "N",
                                              utf8(target->modeLabel).constData(), (long long)target->absoluteFrame,
                                              (long long)target->linearFrame, target->seconds, target->rate));
    debugLog_(QStringLiteral("[TIMECODE-TO-TIME] ") + text + QStringLiteral(" [") + target->modeLabel +
                  QStringLiteral("] -> linear ") + QString::number(target->linearFrame) + QStringLiteral(" -> ") +
                  debugNumber(target->seconds) + u's',
              __func__, __LINE__);
    return target->seconds;
}

// Logs the landing and corrects nothing. Both times become whole frames first, so a difference
// that rounds away is no drift. At 25 fps a target of 10.00 s is frame 250; a landing at 10.05 s
// is 251.25, so frame 251, and the drift is 1 frame or 0.040 s.
void TimecodeEntryController::verifySeek(double targetSeconds, const PlaylistItem& clip) const {
    const double actualSeconds = context_.player.playbackState().currentTime;
    // The test below is written !(rate > 0) so that it turns away a NaN as well as zero and
    // negative rates, ahead of the division by rate.
    const double rate = clip.fileInfo.frameRate;
    const std::optional<std::int64_t> expected = wholeFrames(targetSeconds, rate);
    const std::optional<std::int64_t> actual = wholeFrames(actualSeconds, rate);
    // A clip without a usable rate has no frames to compare.
    if (!(rate > 0) || !expected || !actual) return;
    const std::int64_t drift = std::llabs(*expected - *actual);
    const double driftSeconds = double(drift) / rate;
    // Both texts are read when the check runs, not when the entry was submitted.
    const QByteArray typed = utf8(context_.state.editingTimecodeText());
    const QByteArray landed = utf8(playheadTimecode());

    log::line("TIMECODE-VERIFY", "🎯 === AJA-PROFESSIONAL Frame Verification ===");
    log::line("TIMECODE-VERIFY",
              log::format("Expected time: %.4f s -> Actual time: %.4f s", targetSeconds, actualSeconds));
    log::line("TIMECODE-VERIFY",
              log::format("Expected timecode: %s -> Actual timecode: %s", typed.constData(), landed.constData()));
    log::line("TIMECODE-VERIFY", log::format("Expected Frame: %lld, Actual Frame: %lld + offset = %lld",
                                             (long long)*expected, (long long)*actual, (long long)*actual));
    log::line("TIMECODE-VERIFY", log::format("Frame offset: %.1f frames (AJA-style calibration)", 0.0));
    log::line("TIMECODE-VERIFY",
              log::format("Drift: %lld frames (%.3fs @ %.2f fps)", (long long)drift, driftSeconds, rate));
    // Drift is a whole number, so this test and the >= 1 further down agree.
    if (drift > 0)
        log::line("TIMECODE-VERIFY",
                  log::format("⚠️  DRIFT DETECTED: Timecode drifting by %lld frames - consider calibrating offset",
                              (long long)drift));

    // The same report for the debug logger, which is given no separate tag, so the tag leads each
    // text.
    const QString tag = QStringLiteral("[TIMECODE-VERIFY] ");
    debugLog_(tag + QStringLiteral("=== AJA-PROFESSIONAL Frame Verification ==="), __func__, __LINE__);
    debugLog_(tag + QStringLiteral("Expected time: ") + debugNumber(targetSeconds) +
                  QStringLiteral("s -> Actual time: ") + debugNumber(actualSeconds) + u's',
              __func__, __LINE__);
    debugLog_(tag + QStringLiteral("Expected timecode: ") + QString::fromUtf8(typed) +
                  QStringLiteral(" -> Actual timecode: ") + QString::fromUtf8(landed),
              __func__, __LINE__);
    // QString::arg fills both places marked %2 from one argument, so two arguments serve three
    // places.
    debugLog_(tag + QStringLiteral("Expected Frame: %1, Actual Frame: %2 + offset = %2").arg(*expected).arg(*actual),
              __func__, __LINE__);
    debugLog_(tag + QStringLiteral("Frame offset: 0.0 frames (AJA-style calibration)"), __func__, __LINE__);
    debugLog_(tag + QStringLiteral("Drift: %1 frames (%2s)").arg(drift).arg(driftSeconds, 0, 'f', 3), __func__,
              __LINE__);
    if (drift >= 1)
        debugLog_(tag + QStringLiteral("DRIFT DETECTED: Timecode drifting by %1 frames - consider calibrating offset")
                            .arg(drift),
                  __func__, __LINE__);
}

// Reading clears the request, so one double click selects the text once.
bool TimecodeEntryController::takeSelectAllRequest() { return std::exchange(selectAllOnTimecodeEntry_, false); }

void TimecodeEntryController::followEditing() {
    if (context_.state.isEditingTimecode()) {
        installTimecodeFocusMonitor();
    } else {
        removeTimecodeFocusMonitor();
    }
}

void TimecodeEntryController::installTimecodeFocusMonitor() {
    // The flag's signal may come while a monitor exists; a second one would answer each click
    // twice, and the pointer to the first would be lost.
    if (timecodeFocusMonitor_) return;
    // The cancel lowers the flag, which deletes this monitor, so it is queued to run outside the
    // monitor's own callback. A queued call is dropped if the controller is destroyed first.
    // Clicks on a text control, the entry included, leave the entry open.
    timecodeFocusMonitor_ = new ClickMonitor(
        [this](QWidget* window, QWidget* hit) {
            if (!window || !hit || landsOnTextControl(hit)) return;
            // After the click reached its target; the entry closes without a seek.
            QMetaObject::invokeMethod(this, &TimecodeEntryController::cancelTimecodeEntry, Qt::QueuedConnection);
        },
        this);
}

// Deleting null does nothing, so this may run with no monitor installed. The QPointer clears
// itself on deletion, which lets the next opening install a new one.
void TimecodeEntryController::removeTimecodeFocusMonitor() { delete timecodeFocusMonitor_; }

}  // namespace orvelo
