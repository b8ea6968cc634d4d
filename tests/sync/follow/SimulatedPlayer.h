#pragma once

// A stand-in for the main window's player behind a mirror, for tests and benchmarks of two
// machines following each other. It carries out the commands the mirror delivers (play,
// pause, gotoSeconds, jumpToStart and loadIndex; any other is logged and ignored), keeps a
// playhead that moves with the sync time while it plays, and starts the way the engine's start
// gate does: a play takes the mirror's pending play instant, and a held one primes after a
// short cue, tells the mirror it is ready and waits to be armed, releasing itself 2.5 s after
// priming; a seek while playing takes the pending seek instant and shows its frame then while
// playback goes on, the frames decoded ahead carrying it over a seek that takes time. It lends
// the mirror the window's providers.
//
// Every delivered command and every gate instant is logged ("[SIM-PLAYER]") and recorded with
// its boot-time and wall-clock nanoseconds. The faults a real player may show can be injected.
// Its own delays run on the application's scheduler. Main thread only.

#include "remote/osc/OSCCommand.h"
#include "sync/SyncDrift.h"
#include "sync/SyncTimeBase.h"
#include "sync/mirror/FrameMarkJudge.h"

#include "core/AppTime.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvelo {
class SyncMirror;
}

namespace orvelo::test {

class SimulatedPlayer {
public:
    struct Setup {
        double fps = 25;
        // Clips 1 to clipCount in rows 1 to clipCount, each clipFrames long; clip 1 is loaded,
        // parked on its first frame.
        qint64 clipCount = 3;
        std::int64_t clipFrames = 25 * 60 * 10;
        // From a held play to the gate's primed report.
        std::chrono::milliseconds cueTime{40};
        // The output aligns start instants on its frame grid (a device output); otherwise it
        // cannot align.
        bool alignsToFrameGrid = false;
        // How long the reader takes to have a sought frame ready. While it seeks in play with
        // an instant, the frames decoded ahead play on until it and the last of them holds once
        // they run out; without one, the picture holds (the engine drops what it had queued).
        // The frame then shows at the seek's instant, or late when it was not ready by then,
        // behind by as much. 0: the frame is ready at once and playback goes on until the instant.
        std::chrono::milliseconds seekTime{0};
        // The frames the engine holds decoded ahead of the one on show (its queue's capacity).
        std::int64_t framesDecodedAhead = 16;
    };

    enum class EventKind {
        command,       // a command the mirror delivered, at the moment of delivery
        playGate,      // the instant playback starts (armed, or given with the play)
        seekGate,      // the instant the frame after a seek shows
        gateHeld,      // a play cued with a held gate
        gateReady,     // the held gate primed and reported ready
        gateReleased,  // a held gate released itself, with no instant
        gateCancelled,
        loaded,   // a clip loaded, named in the text ("clip 3")
        ignored,  // a delivered command the player does not carry out, and why
    };
    struct Event {
        EventKind kind;
        std::string text;
        // Boot-time (local sync time) and wall-clock nanoseconds of the event, or of the
        // instant it sets.
        std::int64_t bootNs = 0;
        std::int64_t wallNs = 0;
        // Boot-time nanoseconds when it happened.
        std::int64_t atNs = 0;
    };

    // Installs itself as the mirror's window providers and relay delivery (and drift
    // enforcement's, when given).
    SimulatedPlayer(QString name, SyncMirror& mirror, SyncTimeBase time, Setup setup, SyncDrift* drift = nullptr);
    SimulatedPlayer(QString name, SyncMirror& mirror, SyncTimeBase time);
    ~SimulatedPlayer();
    SimulatedPlayer(const SimulatedPlayer&) = delete;
    SimulatedPlayer& operator=(const SimulatedPlayer&) = delete;

    // The loaded clip (which clip, wherever its row stands); none with nothing loaded.
    std::optional<qint64> clip() const { return clip_; }
    // The loaded clip's row number, from 1, as loadIndex numbers the rows.
    std::optional<qint64> row() const;
    std::int64_t frame() const;
    // The frame it shows at a local instant, as things stand (for instants since its last
    // command): two players read at one instant are compared exactly.
    std::int64_t frameAt(std::int64_t localNs) const;
    // Where the playhead is within its frames: frame() and the part of the next one.
    double position() const;
    // In play: running, or cued and waiting at its gate.
    bool isPlaying() const { return inPlay_; }
    // Frames are moving.
    bool running() const;
    double fps() const { return setup_.fps; }
    // Clip n's row id, as drift enforcement's beacons name it.
    static QString clipUUID(qint64 clip);
    // Whether it is in play, readable from any thread (the link's heartbeat).
    std::function<bool()> playingFlag() const;

    const std::vector<Event>& events() const { return events_; }
    std::vector<Event> eventsOf(EventKind kind) const;
    // The delivered commands' texts, in order.
    std::vector<std::string> commands() const;

    // Faults. The playhead jumps by some frames (a stall or a skip).
    void slip(std::int64_t frames);
    // Another clip is showing, the playhead as it was.
    void showClip(qint64 clip);
    // Stops on the frame it shows, with no command.
    void pauseByItself();
    // The operator drags row `from` to stand at row `to` (numbered from 1); the loaded clip
    // plays on.
    void moveRow(qint64 from, qint64 to);
    // The operator adds a row of a new clip at row `at`.
    void insertRow(qint64 clip, qint64 at);
    // The held gate primes but the window never hears of it.
    void setReportsGateReady(bool reports) { reportsGateReady_ = reports; }

private:
    // Plays from `fromFrame` on from `startNs` (local sync time); shows fromFrame before then,
    // and stops on `untilFrame`.
    struct Run {
        std::int64_t fromFrame = 0;
        std::int64_t startNs = 0;
        std::int64_t untilFrame = std::numeric_limits<std::int64_t>::max();
        double positionAt(std::int64_t nowNs, double fps, std::int64_t lastFrame) const;
    };

    std::int64_t now() const { return time_.localNowNs(); }
    std::int64_t lastFrame() const { return setup_.clipFrames - 1; }
    double positionAt(std::int64_t nowNs) const;
    void execute(const OSCCommand& command);
    void play();
    void pause();
    void seekTo(std::int64_t frame);
    void load(qint64 row);
    // The row a load by number or a move to the next or previous clip names; none for
    // another command.
    std::optional<qint64> rowLoadedBy(const OSCCommand& command) const;
    std::optional<QString> clipIdLoadedBy(const OSCCommand& command) const;
    void armPlayGate(std::int64_t instantNs);
    void cancelPlayGate();
    void primeHeldGate(std::uint64_t hold);
    void releaseHeldGate(std::uint64_t hold);
    void stopDelays();
    std::int64_t frameGridInstant(double leadMs) const;
    MirrorMarkSample sample() const;
    std::optional<DriftLocalPosition> driftPosition() const;
    std::optional<std::int64_t> clipOfUUID(const QString& uuid) const;
    void setInPlay(bool inPlay);
    void record(EventKind kind, std::string text, std::int64_t bootNs);

    const QString name_;
    SyncMirror& mirror_;
    SyncDrift* const drift_;
    const SyncTimeBase time_;
    const Setup setup_;

    std::optional<qint64> clip_ = 1;
    // The clips in row order; clip n starts at row n.
    std::vector<qint64> rows_;
    bool inPlay_ = false;
    std::int64_t parkedFrame_ = 0;
    Run run_;
    // Before a gated seek's instant the run before it still shows.
    std::optional<Run> runBeforeSeek_;
    // The time its seeks take, reported once it has made one.
    std::int64_t seekNsReported_ = 0;
    // A held gate, numbered so that a delay of an earlier hold finds it gone.
    bool held_ = false;
    std::uint64_t holdNumber_ = 0;
    bool reportsGateReady_ = true;
    std::vector<Scheduler::TaskId> delays_;
    std::shared_ptr<std::atomic<bool>> playingFlag_ = std::make_shared<std::atomic<bool>>(false);
    std::vector<Event> events_;
};

}  // namespace orvelo::test
