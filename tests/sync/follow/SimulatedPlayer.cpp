/*
 * Simulates a player by arithmetic: no frame is ever ticked, and the position is computed from a
 * start frame, a start instant and the frame rate. Commands from the mirror enter at execute,
 * which records them and passes them to play, pause, seekTo or load; play and seekTo also take the
 * mirror's pending gate instant. While a seek waits, runBeforeSeek_ describes what shows until
 * run_ starts. A held play waits until it is armed, cancelled, paused, replaced by a load or
 * released by its time limit.
 */
#include "SimulatedPlayer.h"

#include "core/SaturatingMath.h"
#include "log/Log.h"
#include "sync/SyncMirror.h"
#include "sync/mirror/RelayCommands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace orvelo::test {

namespace {

using Case = OSCCommand::Case;

// The engine's start gate lets a held gate go by itself this long after it primed.
constexpr std::chrono::milliseconds kHeldGateLimit{2500};

}  // namespace

// Holds fromFrame until startNs, then advances at fps: from frame 100 at 25 fps, 2 s later gives
// 150. The result stops at the smaller of lastFrame and untilFrame. A startNs at the type's
// maximum therefore means a picture that stands still.
double SimulatedPlayer::Run::positionAt(std::int64_t nowNs, double fps, std::int64_t lastFrame) const {
    const double moved = nowNs < startNs ? 0 : double(saturating::sub(nowNs, startNs)) * fps / 1e9;
    return std::clamp(double(fromFrame) + moved, 0.0, double(std::min(lastFrame, untilFrame)));
}

SimulatedPlayer::SimulatedPlayer(QString name, SyncMirror& mirror, SyncTimeBase time)
    : SimulatedPlayer(std::move(name), mirror, std::move(time), Setup{}) {}

SimulatedPlayer::SimulatedPlayer(QString name, SyncMirror& mirror, SyncTimeBase time, Setup setup, SyncDrift* drift)
    : name_(std::move(name)), mirror_(mirror), drift_(drift), time_(std::move(time)), setup_(setup) {
    // Row n starts out holding clip n, but moveRow and insertRow break that match, so row numbers
    // and clip numbers must not be mixed.
    for (qint64 clip = 1; clip <= setup_.clipCount; ++clip) rows_.push_back(clip);
    mirror_.setWindowProviders(SyncMirrorWindowProviders{
        .localClipIndex = [this] { return row(); },
        .localClipId = [this]() -> std::optional<QString> {
            if (!clip_) return std::nullopt;
            return clipUUID(*clip_);
        },
        .indexForClipId = [this](const QString& uuid) { return clipOfUUID(uuid); },
        .clipIdLoadedBy = [this](const OSCCommand& command) { return clipIdLoadedBy(command); },
        .armPlayGate = [this](std::int64_t localNs) { armPlayGate(localNs); },
        .cancelPlayGate = [this] { cancelPlayGate(); },
        .alignedPlayDeadline = [this](double leadMs) { return frameGridInstant(leadMs); },
        .markSample = [this] { return sample(); },
    });
    mirror_.setRelayDelivery([this](const OSCCommand& command) { execute(command); });
    if (drift_) {
        drift_->setLocalPosition([this] { return driftPosition(); });
        drift_->setIndexForClipUUID([this](const QString& uuid) { return clipOfUUID(uuid); });
    }
}

// The delayed tasks and the installed callbacks all capture this, so they are withdrawn before the
// object goes.
SimulatedPlayer::~SimulatedPlayer() {
    stopDelays();
    mirror_.setWindowProviders({});
    mirror_.setRelayDelivery(nullptr);
    if (drift_) {
        drift_->setLocalPosition(nullptr);
        drift_->setIndexForClipUUID(nullptr);
    }
}

// The clip number fills the last group as 12 decimal digits: clip 7 ends in 000000000007.
QString SimulatedPlayer::clipUUID(qint64 clip) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(clip, 12, 10, QLatin1Char('0'));
}

// runBeforeSeek_ is not cleared when the seek's instant passes; comparing with run_.startNs is
// what retires it.
double SimulatedPlayer::positionAt(std::int64_t nowNs) const {
    if (!inPlay_) return double(parkedFrame_);
    if (runBeforeSeek_ && nowNs < run_.startNs) return runBeforeSeek_->positionAt(nowNs, setup_.fps, lastFrame());
    return run_.positionAt(nowNs, setup_.fps, lastFrame());
}

double SimulatedPlayer::position() const { return positionAt(now()); }

std::int64_t SimulatedPlayer::frame() const { return frameAt(now()); }

std::int64_t SimulatedPlayer::frameAt(std::int64_t localNs) const {
    return saturating::truncated(std::floor(positionAt(localNs)));
}

// A waiting seek counts as running, since runBeforeSeek_ is only set during playback. A cued start
// does not until its instant comes.
bool SimulatedPlayer::running() const { return inPlay_ && (runBeforeSeek_ || now() >= run_.startNs); }

// The function shares the flag, not the player, so it can still be called after the player is
// gone.
std::function<bool()> SimulatedPlayer::playingFlag() const {
    return [flag = playingFlag_] { return flag->load(); };
}

std::vector<SimulatedPlayer::Event> SimulatedPlayer::eventsOf(EventKind kind) const {
    std::vector<Event> found;
    std::copy_if(events_.begin(), events_.end(), std::back_inserter(found),
                 [kind](const Event& event) { return event.kind == kind; });
    return found;
}

std::vector<std::string> SimulatedPlayer::commands() const {
    std::vector<std::string> texts;
    for (const Event& event : eventsOf(EventKind::command)) texts.push_back(event.text);
    return texts;
}

// Only the parked frame is clamped here: parked at 3, a slip of -10 gives 0. In play the start
// frame may leave the clip's range, because positionAt clamps the result.
void SimulatedPlayer::slip(std::int64_t frames) {
    if (!inPlay_) {
        parkedFrame_ = std::clamp(saturating::add(parkedFrame_, frames), std::int64_t(0), lastFrame());
        return;
    }
    // The same cadence, the frames shifted.
    run_.fromFrame = saturating::add(run_.fromFrame, frames);
    if (runBeforeSeek_) runBeforeSeek_->fromFrame = saturating::add(runBeforeSeek_->fromFrame, frames);
}

void SimulatedPlayer::showClip(qint64 clip) { clip_ = clip; }

// Unlike a pause through execute, this leaves no command event.
void SimulatedPlayer::pauseByItself() { pause(); }

// Both rows count from 1, and to is the row after the move: clips 1 2 3 4 moved from 1 to 3 become
// 2 3 1 4. clip_ is untouched, so row() follows the clip.
void SimulatedPlayer::moveRow(qint64 from, qint64 to) {
    const auto count = qint64(rows_.size());
    if (from < 1 || from > count || to < 1 || to > count) return;
    const qint64 clip = rows_[std::size_t(from - 1)];
    rows_.erase(rows_.begin() + (from - 1));
    rows_.insert(rows_.begin() + (to - 1), clip);
}

// Positions outside the list are clamped: with 3 rows, at 0 inserts first and at 10 last.
void SimulatedPlayer::insertRow(qint64 clip, qint64 at) {
    rows_.insert(rows_.begin() + std::clamp<qint64>(at - 1, 0, qint64(rows_.size())), clip);
}

// An empty clip_ matches no row. If a clip was inserted twice, its first row is returned.
std::optional<qint64> SimulatedPlayer::row() const {
    const auto found = std::find(rows_.begin(), rows_.end(), clip_);
    if (!clip_ || found == rows_.end()) return std::nullopt;
    return qint64(found - rows_.begin()) + 1;
}

// The command is recorded before it acts, so its event precedes those it causes. Seconds become
// frames by the rate: 2.4 s at 25 fps seeks to frame 60.
void SimulatedPlayer::execute(const OSCCommand& command) {
    record(EventKind::command, relayCommandText(command), now());
    switch (command.kind()) {
    case Case::play: play(); return;
    case Case::pause: pause(); return;
    case Case::gotoSeconds: seekTo(saturating::rounded(command.number() * setup_.fps)); return;
    case Case::jumpToStart: seekTo(0); return;
    case Case::loadIndex:
    case Case::clipNext:
    case Case::clipPrev:
        if (const std::optional<qint64> target = rowLoadedBy(command)) load(*target);
        return;
    default: record(EventKind::ignored, "not simulated", now()); return;
    }
}

// The gate is taken before the in-play test, so a refused play takes it as well.
void SimulatedPlayer::play() {
    const std::int64_t gate = mirror_.takePendingPlayGateNs();
    if (inPlay_) {
        record(EventKind::ignored, "already in play", now());
        return;
    }
    setInPlay(true);
    runBeforeSeek_.reset();
    if (gate == SyncMirror::kHoldGate) {
        held_ = true;
        // Delayed tasks are not cancelled by a pause. After play, pause and play again, the first
        // task still carries number 1 while holdNumber_ is 2, and so does nothing.
        const std::uint64_t hold = ++holdNumber_;
        run_ = Run{parkedFrame_, std::numeric_limits<std::int64_t>::max()};
        record(EventKind::gateHeld, "cued, gate held", now());
        delays_.push_back(appScheduler().schedule(setup_.cueTime, [this, hold] { primeHeldGate(hold); }));
        return;
    }
    if (gate == 0) {
        run_ = Run{parkedFrame_, now()};
        return;
    }
    // An instant already past starts at once, as the engine's gate does.
    run_ = Run{parkedFrame_, std::max(gate, now())};
    // Records the instant asked for, even when the run starts later because that instant had
    // passed.
    record(EventKind::playGate, "play gate", gate);
}

void SimulatedPlayer::pause() {
    if (!inPlay_) return;
    // The frame must be read while inPlay_ is still true; afterwards positionAt would return the
    // old parked frame.
    parkedFrame_ = frame();
    setInPlay(false);
    held_ = false;
    runBeforeSeek_.reset();
}

void SimulatedPlayer::seekTo(std::int64_t target) {
    const std::int64_t frame = std::clamp(target, std::int64_t(0), lastFrame());
    const std::int64_t gate = mirror_.takePendingSeekGateNs();
    if (gate != 0) record(EventKind::seekGate, log::format("frame %lld shows", static_cast<long long>(frame)), gate);
    const std::int64_t seekNs = std::chrono::nanoseconds(setup_.seekTime).count();
    seekNsReported_ = seekNs;
    if (seekNs > 0 && inPlay_ && running()) {
        // Until the frame is ready and its instant has come, the frames decoded ahead play on
        // when the seek has an instant; without one the picture holds from now.
        const std::int64_t nowNs = now();
        const std::int64_t shown = this->frame();
        // If an earlier seek is still waiting, its predecessor is what shows now, so that run is
        // carried on rather than the target not yet reached.
        Run before = runBeforeSeek_ && nowNs < run_.startNs ? *runBeforeSeek_ : run_;
        if (gate == 0) before = Run{shown, std::numeric_limits<std::int64_t>::max()};
        // Showing frame 100 with 8 frames decoded ahead, the old run stops at 108. A second gated
        // seek at frame 104 keeps 108, not 112, because the smaller limit wins.
        before.untilFrame =
            std::min(before.untilFrame, saturating::add(shown, gate != 0 ? setup_.framesDecodedAhead : 0));
        runBeforeSeek_ = before;
        // The later of the gate and the end of seeking wins. In ms, with now 1000 and a seek time
        // of 80, a gate at 1200 starts at 1200, while one at 1050, or none, starts at 1080.
        run_ = Run{frame, std::max(gate, saturating::add(nowNs, seekNs))};
        return;
    }
    if (!inPlay_) {
        parkedFrame_ = frame;
        return;
    }
    if (!running()) {
        // Cued at a gate: it starts from the new frame.
        run_.fromFrame = frame;
        return;
    }
    const std::int64_t nowNs = now();
    // Reached only while running with no seek time; a gate of 0 or one already past falls through
    // to an immediate jump.
    if (gate > nowNs) {
        // Playback goes on until the instant; a seek still waiting keeps what shows before it.
        if (!runBeforeSeek_ || nowNs >= run_.startNs) runBeforeSeek_ = run_;
        run_ = Run{frame, gate};
        return;
    }
    runBeforeSeek_.reset();
    run_ = Run{frame, nowNs};
}

// A row outside the list leaves clip and playback as they were. A valid one also ends any hold,
// which makes its pending tasks ineffective.
void SimulatedPlayer::load(qint64 row) {
    if (row < 1 || row > qint64(rows_.size())) {
        record(EventKind::ignored, log::format("no row %lld", static_cast<long long>(row)), now());
        return;
    }
    // A cue parks on the clip's first frame.
    clip_ = rows_[std::size_t(row - 1)];
    record(EventKind::loaded, log::format("clip %lld", static_cast<long long>(*clip_)), now());
    parkedFrame_ = 0;
    setInPlay(false);
    held_ = false;
    runBeforeSeek_.reset();
}

// The row is not range-checked: the next clip after row 3 of 3 gives 4, which load refuses and
// clipIdLoadedBy answers with nullopt. With no current row, next means row 1 and previous means
// nothing.
std::optional<qint64> SimulatedPlayer::rowLoadedBy(const OSCCommand& command) const {
    const std::optional<qint64> current = row();
    switch (command.kind()) {
    case Case::loadIndex: return command.integer();
    case Case::clipNext: return current ? *current + 1 : 1;
    case Case::clipPrev:
        if (!current) return std::nullopt;
        return *current - 1;
    default: return std::nullopt;
    }
}

std::optional<QString> SimulatedPlayer::clipIdLoadedBy(const OSCCommand& command) const {
    const std::optional<qint64> target = rowLoadedBy(command);
    if (!target || *target < 1 || *target > qint64(rows_.size())) return std::nullopt;
    return clipUUID(rows_[std::size_t(*target - 1)]);
}

// Accepts a held gate, primed or not, and also moves a start that is still ahead. Clearing held_
// turns the priming and release tasks into no-ops.
void SimulatedPlayer::armPlayGate(std::int64_t instantNs) {
    if (!inPlay_ || (!held_ && running())) {
        record(EventKind::ignored, "gate armed with nothing waiting at it", instantNs);
        return;
    }
    held_ = false;
    run_.startNs = std::max(instantNs, now());
    record(EventKind::playGate, "held gate armed", instantNs);
}

void SimulatedPlayer::cancelPlayGate() {
    if (!inPlay_ || (!held_ && running())) {
        record(EventKind::gateCancelled, "cancelled with nothing waiting", now());
        return;
    }
    // A disarmed gate lets the first frame go at once, as the engine's does.
    held_ = false;
    run_.startNs = now();
    record(EventKind::gateCancelled, "cancelled, frames go now", now());
}

void SimulatedPlayer::primeHeldGate(std::uint64_t hold) {
    if (!held_ || hold != holdNumber_) return;
    // The limit counts from priming, not from play: with a cue time of 300 ms the release comes
    // 2800 ms after play. It is scheduled before readiness is reported, so it already stands if
    // the report leads to arming at once.
    delays_.push_back(appScheduler().schedule(kHeldGateLimit, [this, hold] { releaseHeldGate(hold); }));
    record(EventKind::gateReady, reportsGateReady_ ? "primed, ready reported" : "primed, ready never reported", now());
    if (reportsGateReady_) mirror_.localGateReady();
}

void SimulatedPlayer::releaseHeldGate(std::uint64_t hold) {
    if (!held_ || hold != holdNumber_) return;
    held_ = false;
    run_.startNs = now();
    record(EventKind::gateReleased, "no instant within 2.5 s, released", now());
}

void SimulatedPlayer::stopDelays() {
    for (const Scheduler::TaskId id : delays_) appScheduler().cancel(id);
    delays_.clear();
}

// Rounds up to a whole frame period of the wall clock. At 25 fps the period is 40 ms, so wall time
// 1000 ms with a lead of 30 ms gives 1040 ms. Returns 0 when the setup does not align.
std::int64_t SimulatedPlayer::frameGridInstant(double leadMs) const {
    if (!setup_.alignsToFrameGrid) return 0;
    const long double periodNs = 1e9L / setup_.fps;
    const long double earliest = (long double)time_.wallNowNs() + (long double)leadMs * 1e6L;
    return std::int64_t(std::ceil(earliest / periodNs) * periodNs);
}

// Running and parked are passed separately because a start waiting at its gate is neither.
MirrorMarkSample SimulatedPlayer::sample() const {
    return MirrorMarkSample{frame(), setup_.fps, running(), !inPlay_, lastFrame(), seekNsReported_};
}

std::optional<DriftLocalPosition> SimulatedPlayer::driftPosition() const {
    if (!clip_) return std::nullopt;
    return DriftLocalPosition{clipUUID(*clip_), frame(), setup_.fps, running()};
}

// Despite its name this returns a row counted from 1, not a clip number, and the first one if the
// clip appears twice.
std::optional<std::int64_t> SimulatedPlayer::clipOfUUID(const QString& uuid) const {
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (clipUUID(rows_[row]) == uuid) return qint64(row) + 1;
    }
    return std::nullopt;
}

// inPlay_ and the shared flag change together here. Both are already true while a gate is held,
// before any frame moves.
void SimulatedPlayer::setInPlay(bool inPlay) {
    inPlay_ = inPlay;
    playingFlag_->store(inPlay);
}

void SimulatedPlayer::record(EventKind kind, std::string text, std::int64_t bootNs) {
    // Converts with the present offset between the clocks: at local 5000 and wall 105000, a bootNs
    // of 5200 becomes 105200. For gates bootNs may lie ahead, so the event stores now() as well.
    const std::int64_t wallNs = saturating::add(bootNs, saturating::sub(time_.wallNowNs(), time_.localNowNs()));
    log::line("SIM-PLAYER", name_.toStdString() + ": " + text +
                                log::format(" — boot %lld ns, wall %lld ns", static_cast<long long>(bootNs),
                                            static_cast<long long>(wallNs)));
    events_.push_back(Event{kind, std::move(text), bootNs, wallNs, now()});
}

}  // namespace orvelo::test
