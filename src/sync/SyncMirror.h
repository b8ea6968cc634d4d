#pragma once

// The Primary/Backup mirror: makes a paired Backup follow its Primary. One object serves
// both roles; what it does depends on the stored pairing's role at each action. It binds to
// the main window's playlist and project, runs the timing stack (clock channel, deadline
// scheduler, beacons, frame marks, a sleep hold) while the link is up, pushes the Primary's
// project whenever it settles after a change, routes every message the link hands it, and on
// the Backup applies a pushed project to its own playlist and disk.
//
// Main thread only. The link's hooks arrive on the link's thread and hop here through a
// ThreadHandOff; the revision the heartbeat reads is an atomic copy kept here.

#include "core/AppTime.h"
#include "settings/SettingValue.h"
#include "sync/SyncTimeBase.h"
#include "sync/mirror/FrameMarkJudge.h"
#include "sync/mirror/MirrorFolders.h"
#include "sync/mirror/RelayDeadlines.h"
#include "sync/model/SyncMessage.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

// The remote-control command (remote/osc/OSCCommand.h); the mirror only passes it on.
class OSCCommand;

namespace orvelo {

class AppSettings;
class PlaylistManager;
struct ProjectFile;
class ProjectManager;
class SyncClock;
class SyncDrift;
class SyncEngine;
class SyncMedia;
class SyncScheduler;
class ThreadHandOff;

// What the mirror works with; start-up installs the application's own, a test its own.
struct SyncMirrorServices {
    SyncEngine* engine = nullptr;
    SyncClock* clock = nullptr;
    SyncScheduler* scheduler = nullptr;
    SyncDrift* drift = nullptr;
    SyncMedia* media = nullptr;
    // The lead, delay and firing settings of the relay; required.
    const AppSettings* settings = nullptr;
    // Local and wall time, the clock offset and deadline scheduling.
    SyncTimeBase time;
    // Sends one message to the peer (the link's send).
    std::function<void(const SyncMessage&)> send;
    // The network interface the link is bound to ("" for any).
    std::function<QString()> syncInterface;
    // Takes the project's synced settings from a push.
    std::function<void(const std::optional<ProjectSettings>&)> applyRemoteSettings;
    // Adds a project file to File → Open Recent.
    std::function<void(const QString& path)> addRecentProject;
    // Where this machine keeps its mirrored projects.
    std::function<MirrorFolderPlaces()> folderPlaces;
    // Holds (true) or lets go (false) of the machine's sleep while the timing stack runs.
    std::function<void(bool held)> holdTimingActivity;
    // Matches this machine's output settings to the Primary's.
    std::function<void(const SyncMessage::OutputSettingsSnapshot&)> applyOutputSettings;
};

// What the main window lends the mirror once it is shown. Main thread.
struct SyncMirrorWindowProviders {
    // The loaded row's position among the rows that are not folders, from 1 (the numbering of
    // loadIndex); none for no row or a folder.
    std::function<std::optional<std::int64_t>()> localClipIndex;
    // The loaded row's id as text; none for no row or a folder.
    std::function<std::optional<QString>()> localClipId;
    // The loadIndex number of the row with this id; none when this playlist holds no such row.
    std::function<std::optional<std::int64_t>(const QString& clipId)> indexForClipId;
    // The id of the row a command loads here (a load by number, the next or previous clip);
    // none for another command or when it names no row.
    std::function<std::optional<QString>(const OSCCommand& command)> clipIdLoadedBy;
    // Arms the local player's start gate at a local sync instant.
    std::function<void(std::int64_t localNs)> armPlayGate;
    // Cancels an armed or held start gate.
    std::function<void()> cancelPlayGate;
    // A wall instant at least leadMs ahead on the output's frame grid; 0 or less when the output
    // cannot align.
    std::function<std::int64_t(double leadMs)> alignedPlayDeadline;
    std::function<MirrorMarkSample()> markSample;
};

class SyncMirror : public QObject {
    Q_OBJECT
public:
    // A pending play instant of this value means: prime and hold until the instant arrives.
    static constexpr std::int64_t kHoldGate = std::numeric_limits<std::int64_t>::max();
    // A settled change of the playlist or project pushes after this quiet time.
    static constexpr std::chrono::milliseconds kPushDebounce{1000};
    // A push that arrives during a drag reorder is tried again after this.
    static constexpr std::chrono::milliseconds kReorderRetry{100};
    static constexpr std::chrono::milliseconds kMarkPeriod{500};

    using CommandHandler = std::function<void(const OSCCommand&)>;
    enum class ReapplyOutcome { rebuilt, rowsKept, nothingApplied };

    SyncMirror();
    ~SyncMirror() override;

    static SyncMirror& shared();

    // Once, before attach (start-up; a test installs its own).
    void install(SyncMirrorServices services);
    // Binds the mirror to the main window's playlist and project and installs the link's
    // hooks; when the link is already up, runs the link-up actions now and once more later.
    void attach(PlaylistManager& playlist, ProjectManager& project);

    // Link events, main thread (the hooks hop here).
    void linkCameUp();
    void linkWentDown();
    void handle(const SyncMessage& message);

    // A new pair starts unmirrored; any thread (posted to the main thread).
    void pairingEstablished();
    // Aims the running clock channel at the peer again.
    void refreshClockTarget();
    // A change of the playlist, project or carried settings: pushes once it settles.
    void projectWillChange();
    void pushIfPrimary(bool force, bool byOperator);
    // The next push goes out even when the project is unchanged since the last one.
    void forgetLastPush();

    // For the Backup settings page's warnings about an older peer.
    bool projectHasWebRows() const;
    bool projectHasLoopTransitions() const;

    // Applies a pushed project on the Backup.
    void apply(const SyncMessage::ProjectPush& push);
    // Applies the last push again when the resolved media changed.
    ReapplyOutcome reapplyAfterMediaLanded(const std::optional<QByteArray>& resolution);
    // Rewrites the mirrored project with the media resolved since (at quit).
    void persistLatestOnQuit();

    // Revisions: the Backup's last applied push, the Primary's last sent, its peer's ack.
    qint64 lastAppliedRev() const { return lastAppliedRev_; }
    qint64 lastSentRev() const { return lastSentRev_; }
    qint64 peerAckedRev() const { return peerAckedRev_; }
    bool linkUpHandled() const { return linkUpHandled_; }
    bool timingStackRunning() const { return timingStackRunning_; }

    // Instants in nanoseconds of the engine's start-gate clock; 0 means none.
    std::int64_t pendingPlayGateNs() const { return pendingPlayGateNs_; }
    void setPendingPlayGateNs(std::int64_t instant) { pendingPlayGateNs_ = instant; }
    std::int64_t pendingSeekGateNs() const { return pendingSeekGateNs_; }
    void setPendingSeekGateNs(std::int64_t instant) { pendingSeekGateNs_ = instant; }

    // Each instant is used once: these return it and leave 0 behind.
    std::int64_t takePendingPlayGateNs();
    std::int64_t takePendingSeekGateNs();
    // While a command delivered at its deadline runs: the deadline, which the picture of a
    // clip it cues lands after, as on the paired machine.
    std::int64_t takePendingCueLandingNs() { return std::exchange(pendingCueLandingNs_, 0); }

    // Asked before each transport action on the Primary. True: the mirror relays the command
    // and runs it locally itself (now, through a start gate, or at the common deadline); the
    // caller then does nothing. False: the caller acts now.
    bool interceptTransport(const OSCCommand& command);
    // A live action (scrub, frame step, shuttle) sent to a mirroring Backup without a deadline.
    void relayDirect(const OSCCommand& command);
    // The Backup's play after the Primary resumed by itself (after a scrub or shuttle resync).
    void relayGatedPlayForLocalResume();
    // The local player's start gate is primed and holding.
    void localGateReady();
    // Runs a command locally as if relayed, through relayDelivery().
    void deliverScheduled(const OSCCommand& command);
    // The Primary's frame-grid deadline with a lead, in local sync and wall time.
    struct Deadline {
        std::int64_t localNs = 0;
        std::int64_t wallNs = 0;
        // How far ahead of now the output's grid put the wall instant; none when unaligned.
        std::optional<double> alignedAheadMs;
    };
    Deadline alignedDeadline(double leadMs) const;

    // Primary: asks the Backup to follow (true) or to stop following (false).
    void requestMirrorFromPrimary();
    void requestStopMirroring();

    void setWindowProviders(SyncMirrorWindowProviders providers) { window_ = std::move(providers); }
    const SyncMirrorWindowProviders& windowProviders() const { return window_; }

    // Where a relayed command is carried out locally (the window's command dispatcher, without
    // the Backup's filter); empty until the window installs it.
    const CommandHandler& relayDelivery() const { return relayDelivery_; }
    void setRelayDelivery(CommandHandler delivery) { relayDelivery_ = std::move(delivery); }

    // How far this Backup runs behind its Primary, in seconds, as of the last relay.
    double effectiveBehindSec() const { return effectiveBehindSec_; }
    // The relay sets it as each relay arrives; a test may set it directly.
    void setEffectiveBehindSec(double seconds) { effectiveBehindSec_ = seconds; }
    // The number of the Primary's pending play handshake; none when idle.
    std::optional<qint64> pendingHandshake() const;
    // The handshake number the Backup holds for; none when idle.
    std::optional<qint64> backupHandshakeID() const { return backupHandshakeID_; }

    // Why this Backup cannot follow its Primary; none when it can.
    const std::optional<QString>& followBlocked() const { return followBlocked_; }
    void setFollowBlocked(std::optional<QString> reason);

    // The frame marks and drift enforcement both move a Backup's playhead; neither judges the
    // playhead while the other's last move settles. Seconds since the last correction by
    // either (cut, join, park, drift seek or enforcement), and since any command last ran here;
    // infinite before the first.
    double secondsSinceLastCorrection() const { return secondsSince(markJudge_.lastCorrectionAt()); }
    double secondsSinceLastDelivery() const { return secondsSince(lastRelayDeliveredAt_); }
    // Drift enforcement moved the playhead now.
    void noteDriftCorrection() { markJudge_.correctionMadeElsewhere(uptimeSec()); }
    // How many commands have run here, so a caller can tell whether another ran after its own.
    std::uint64_t deliveryCount() const { return deliveryCount_; }

    // This machine is a Backup that follows its Primary: paired as Backup, link connected, not
    // under local control.
    bool isFollowingPrimary() const;

    // The Backup does not follow its Primary.
    bool localControl() const { return localControl_; }
    void setLocalControl(bool local);
    // The Backup took local control because the link was lost; it may follow again.
    bool rejoinPending() const { return rejoinPending_; }
    void setRejoinPending(bool pending);

signals:
    void followBlockedChanged();
    void localControlChanged();
    void rejoinPendingChanged();
    void revisionsChanged();
    // After a pushed project rebuilt the playlist; the window re-binds what hangs on rows.
    void orveloMirrorProjectApplied();
    // The Primary asked this Backup to look for an update.
    void orveloRemoteUpdateCheck();

private:
    bool isPrimary() const;
    bool isBackup() const;
    bool linkIsConnected() const;
    void installLinkHooks();
    void removeLinkHooks();
    void runLinkUpIfConnected();
    void startTimingStack();
    void stopTimingStack();
    void scheduleMarkTick();

    // The relay (Primary) and its receipt (Backup).
    bool relayIsOpen() const;
    void sendRelay(SyncMessage::Relay relay);
    // The delayed-follow shape (now, and the delay) and the scheduled shape (the deadline and
    // the lead used).
    void sendDelayedFollow(const OSCCommand& command, double delaySec);
    void sendScheduled(const OSCCommand& command, const Deadline& deadline, double leadMs);
    SyncMessage::Relay relayOf(const OSCCommand& command) const;
    bool relayScheduled(const OSCCommand& command);
    void scheduleDelivery(std::int64_t atLocalNs, const OSCCommand& command, std::optional<qint64> loadFirst);
    void receiveRelay(const SyncMessage::Relay& relay);
    // The relayed command as this playlist runs it: the clip to load first, and a command that
    // loads a row named by this playlist's numbering.
    struct LocalCommand {
        OSCCommand command;
        std::optional<qint64> loadFirst;
    };
    // None when the relay names a clip this playlist does not hold (yet).
    std::optional<LocalCommand> relayInLocalRows(const SyncMessage::Relay& relay) const;
    std::optional<QString> clipIdLoadedBy(const OSCCommand& command) const;
    std::optional<qint64> indexForClipId(const QString& clipId) const;
    void followRelay(const SyncMessage::Relay& relay, const RelayTimes& times, const LocalCommand& local);
    // A pushed project landed: the relay held for it runs now if it still may.
    void releaseHeldRelay();
    ReceiptClock receiptClock() const;
    void deliverRelayed(const OSCCommand& command, std::optional<qint64> loadFirst);
    std::optional<qint64> loadedClipIndex() const;
    std::optional<QString> loadedClipId() const;

    // The play handshake.
    void startHandshakePlay();
    void cancelPendingHandshake();
    void fireHandshake(const char* reason);
    void receivePlayReady(const SyncMessage::PlayReady& ready);
    void receivePlayFire(const SyncMessage::PlayFire& fire);

    // Frame marks, corrective cuts and joins, local control.
    void frameMarkStep();
    void verifyMark(const SyncMessage::FrameMark& mark);
    // The mark with its clip numbered as this playlist numbers it; none when the clip it names
    // is not among these rows (yet).
    std::optional<SyncMessage::FrameMark> markInLocalRows(const SyncMessage::FrameMark& mark);
    // Hands a cut's seek to the player at a local instant (at once when it has passed), its
    // frame to show at the gate.
    void startCut(const OSCCommand& seek, std::int64_t seekAtNs, std::int64_t gateNs);
    void receiveMirrorControl(const SyncMessage::MirrorControl& control);
    void requestMirrorControl(bool follow);
    double uptimeSec() const;
    // Seconds since an uptime instant; infinite for 0, which stands for never.
    double secondsSince(double uptimeSec) const;
    void publishReportedRev();
    void setLastAppliedRev(qint64 rev);
    void sendAck(qint64 rev, bool ok, std::optional<QString> detail);
    void offerClipsToMedia(const QString& projectName);

    // Apply's steps.
    // The push's document remapped to this machine's media, its copies written; none when it
    // does not decode.
    std::optional<ProjectFile> writeMirrorCopies(const SyncMessage::ProjectPush& push, bool createRoot);
    void persistVisibleCopy(const QByteArray& bytes, const SyncMessage::ProjectPush& push, const QString& root);
    bool rowsMatchDocument(const std::optional<QByteArray>& docKey) const;
    void rebuildRows(const ProjectFile& remapped);
    void rememberBuiltRows(const std::optional<QByteArray>& docKey);

    SyncMirrorServices services_;
    QPointer<PlaylistManager> playlist_;
    QPointer<ProjectManager> project_;
    std::unique_ptr<ThreadHandOff> toMain_;
    QList<QMetaObject::Connection> changeConnections_;
    Scheduler::TaskId pushDebounce_ = 0;
    Scheduler::TaskId markTick_ = 0;
    bool hooksInstalled_ = false;

    bool localControl_ = false;
    bool rejoinPending_ = false;
    std::optional<QString> followBlocked_;
    qint64 lastAppliedRev_ = 0;
    qint64 lastSentRev_ = 0;
    qint64 peerAckedRev_ = 0;
    // What the heartbeat reports, read on the link's thread.
    std::shared_ptr<std::atomic<qint64>> reportedRev_ = std::make_shared<std::atomic<qint64>>(0);
    std::optional<QByteArray> lastPushedHash_;
    std::optional<SyncMessage::ProjectPush> lastAppliedPush_;
    bool applyingRemote_ = false;
    std::optional<QByteArray> appliedDocKey_;
    // The document's and the rows' fingerprints at the last rebuild.
    std::optional<std::pair<QByteArray, QByteArray>> builtRows_;
    std::optional<QByteArray> healedResolution_;
    bool linkUpHandled_ = false;
    bool timingStackRunning_ = false;
    std::optional<QString> lastRecentRegisteredPath_;

    // The relay's state.
    SyncMirrorWindowProviders window_;
    CommandHandler relayDelivery_;
    std::int64_t pendingPlayGateNs_ = 0;
    std::int64_t pendingSeekGateNs_ = 0;
    std::int64_t pendingCueLandingNs_ = 0;
    bool executingScheduled_ = false;
    double effectiveBehindSec_ = 0;
    double lastRelayDeliveredAt_ = 0;
    std::uint64_t deliveryCount_ = 0;
    // The relay that named a clip this playlist lacked, held until the Primary's next push,
    // and the uptime it arrived at; a newer relay replaces it.
    struct HeldRelay {
        SyncMessage::Relay relay;
        double arrivedAt = 0;
    };
    std::optional<HeldRelay> heldRelay_;
    struct Handshake {
        qint64 id = 0;
        bool localReady = false;
        bool peerReady = false;
        Scheduler::TaskId fallback = 0;
        double startedAt = 0;
    };
    qint64 handshakeSeq_ = 0;
    std::optional<Handshake> handshake_;
    std::optional<qint64> backupHandshakeID_;

    // The frame marks' state.
    qint64 markTickCount_ = 0;
    bool markPeerWasMirroring_ = false;
    // The Primary's clip id that this playlist lacked at the last mark, so the wait logs once.
    std::optional<QString> markClipMissing_;
    FrameMarkJudge markJudge_;
};

}  // namespace orvelo
