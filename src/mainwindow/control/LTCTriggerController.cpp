/*
 * Turns incoming timecode frames and the rows' trigger texts into plain frame counts and fires the
 * row whose trigger lies in the step between two successive frames. Each frame replaces the
 * remembered one before anything is decided, so jumps and repeats only move the starting point.
 * Firing goes through the activation controller's double-click path and, when loading does not
 * itself play, a short scheduled play.
 */
#include "mainwindow/control/LTCTriggerController.h"

#include "log/Log.h"
#include "mainwindow/transport/ActivationController.h"
#include "model/PlaylistManager.h"
#include "remote/ltc/LTCFrame.h"
#include "settings/AppSettings.h"

#include <QRegularExpression>

#include <vector>

namespace orvelo {

namespace {

// ((h × 60 + m) × 60 + s) × fps + f, or none when any step leaves 64 bits.
std::optional<std::int64_t> linearFrame(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t fps,
                                        std::int64_t f) {
    // 01:00:00:05 at 25 fps gives 3600 × 25 + 5 = 90005. The checks run left to right and stop at
    // the first overflow, so a wrapped total is never used further.
    std::int64_t total = 0;
    if (__builtin_mul_overflow(h, 60, &total) || __builtin_add_overflow(total, m, &total) ||
        __builtin_mul_overflow(total, 60, &total) || __builtin_add_overflow(total, s, &total) ||
        __builtin_mul_overflow(total, fps, &total) || __builtin_add_overflow(total, f, &total))
        return std::nullopt;
    return total;
}

const QRegularExpression& decimalInteger() {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    return pattern;
}

}  // namespace

LTCTriggerController::LTCTriggerController(TransportContext context, ActivationController& activation,
                                           std::function<void()> play)
    : context_(context), activation_(activation), play_(std::move(play)) {}

LTCTriggerController::~LTCTriggerController() {
    // The scheduled task captures this object and must not outlive it.
    if (pendingPlay_) appScheduler().cancel(*pendingPlay_);
}

void LTCTriggerController::handleIncomingLTC(const LTCFrame& frame) {
    if (!context_.settings.tcControlEnabled.value() || context_.playlist.isReordering()) {
        // Forgetting the last frame means the first one after control returns only sets the
        // starting point; triggers passed meanwhile do not fire.
        lastLTCLinear_.reset();
        return;
    }
    const std::optional<std::int64_t> now =
        linearFrame(frame.hours, frame.minutes, frame.seconds, frame.fps, frame.frames);
    const std::optional<std::int64_t> last = lastLTCLinear_;
    lastLTCLinear_ = now;
    // At 25 fps a step from 100 to 125 counts and one from 100 to 126 is taken as a jump. A step
    // backwards fires nothing, but triggers after the new position can fire again.
    if (!now || !last || *last >= *now || *now - *last > frame.fps) return;
    if (const std::optional<int> index = passedTriggerRow(*last, *now, frame.fps)) fire(*index, frame);
}

std::optional<int> LTCTriggerController::passedTriggerRow(std::int64_t last, std::int64_t now, int fps) const {
    std::optional<int> chosen;
    std::int64_t chosenFrame = 0;
    const QList<PlaylistItem>& rows = context_.playlist.items();
    for (int index = 0; index < rows.size(); ++index) {
        const PlaylistItem& row = rows[index];
        // Audio rows that play under the still above them never fire on their own.
        if (row.isFolder() || row.isAttachedAudio() || !row.triggerTC) continue;
        const std::optional<std::int64_t> trigger = triggerLinearFrame(*row.triggerTC, fps);
        // The start is excluded and the end included, so a trigger fires in one step only: going
        // 100, 103, 106, a trigger at 103 belongs to the first step.
        if (!trigger || *trigger <= last || *trigger > now) continue;
        // The latest trigger passed wins; at equal triggers the earliest row keeps its place.
        if (!chosen || *trigger > chosenFrame) {
            chosen = index;
            chosenFrame = *trigger;
        }
    }
    return chosen;
}

// The row was chosen before its state is looked at, and the remembered frame has already moved on.
// A skipped row is therefore not tried again, and no other row passed in the same step takes its
// place.
void LTCTriggerController::fire(int index, const LTCFrame& frame) {
    const PlaylistItem& row = context_.playlist.items()[index];
    const std::string display = frame.display();
    if (!row.isAvailable()) {
        log::line("TC-TRIGGER",
                  display + " → \"" + log::outsideText(row.displayName.toStdString()) + "\" is offline — skipped");
        return;
    }
    // Firing it would leave the clip on air where it is and then start it: skipped as well.
    if (!row.fileInfo.problem.isEmpty()) {
        log::warning("TC-TRIGGER",
                     display + " → \"" + log::outsideText(row.displayName.toStdString()) +
                         "\" cannot be played — skipped: " + log::outsideText(row.fileInfo.problem.toStdString()));
        return;
    }
    log::line("TC-TRIGGER", display + " → firing \"" + log::outsideText(row.displayName.toStdString()) + "\"");
    activation_.handleDoubleClick(index);
    if (context_.settings.autoPlayOnLoad.value()) return;  // the cue itself starts playback
    // A newer firing replaces the play still waiting, so two within 100 ms lead to a single play,
    // counted from the second.
    if (pendingPlay_) appScheduler().cancel(*pendingPlay_);
    pendingPlay_ = appScheduler().schedule(kPlayDelay, [this] {
        pendingPlay_.reset();
        if (play_) play_();
    });
}

// Pieces that are not whole numbers are dropped and exactly four must remain, so "01:00:00" gives
// none.
std::optional<std::int64_t> LTCTriggerController::triggerLinearFrame(const QString& text, int fps) {
    if (fps < 1) return std::nullopt;
    QString normalised = text;
    normalised.replace(QLatin1Char(';'), QLatin1Char(':'));
    std::vector<std::int64_t> numbers;
    for (const QString& piece : normalised.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!decimalInteger().match(piece).hasMatch()) continue;
        bool ok = false;
        const qlonglong number = piece.toLongLong(&ok);
        if (!ok) return std::nullopt;  // digits beyond 64 bits: no trigger
        numbers.push_back(number);
    }
    if (numbers.size() != 4) return std::nullopt;
    // The frame part is capped at the rate's last frame, so a trigger written for a faster rate
    // can still be reached: "00:00:01:29" at 25 fps becomes 25 + 24 = 49.
    const std::int64_t frames = std::min<std::int64_t>(numbers[3], fps - 1);
    return linearFrame(numbers[0], numbers[1], numbers[2], fps, frames);
}

}  // namespace orvelo
