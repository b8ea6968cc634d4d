/*
 * Carries setting values into the player, the two OSC senders and the publisher, either by a
 * direct call or through a table of watches. Each watch pairs a reader that remembers its last
 * value with the push to run. A settings signal schedules one look, which walks the table in order
 * and runs the pushes whose values differ. The sender entry can put its run off through a second
 * timer, and both timers are cancelled when watching stops. The apply methods read the settings
 * afresh when they run, except the output format, which is passed in.
 */
#include "mainwindow/control/EngineConfigPushes.h"

#include "mainwindow/control/SettingsSnapshots.h"
#include "mainwindow/control/StatusPublisher.h"
#include "player/AudioOutputDevices.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCSender.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace orvelo {

namespace {

// Caps the lanes asked of the monitor device: a 2-channel device gets 2, a 64-channel device gets
// 16.
constexpr int kMonitorLaneLimit = 16;

// Entry i names the source channel of output channel i; anything outside 0…15 is silence,
// and channels the stored map lacks are silent.
std::array<int, VideoPlayer::kAudioChannelCount> channelArray(const ChannelMap& map) {
    // A stored map of [2, -1, 20] gives 2, -1, -1 and then -1 to the end. Entries beyond the
    // array's size are ignored.
    std::array<int, VideoPlayer::kAudioChannelCount> channels;
    channels.fill(-1);
    for (std::size_t i = 0; i < channels.size() && i < static_cast<std::size_t>(map.size()); ++i) {
        const qint64 source = map[static_cast<qsizetype>(i)];
        if (source >= 0 && source < static_cast<qint64>(channels.size())) channels[i] = static_cast<int>(source);
    }
    return channels;
}

// Clamping comes first because a bare narrowing would wrap a large stored value into an unrelated,
// possibly negative one.
int engineInt(qint64 value) { return static_cast<int>(std::clamp<qint64>(value, INT32_MIN, INT32_MAX)); }

// Toward zero: 12.9 ms is sent as 12.
int truncatedMilliseconds(double ms) {
    // NaN passes through a clamp unchanged and its conversion to int is undefined, so it is
    // answered here. The clamp below does the same job for values too large for an int.
    if (std::isnan(ms)) return 0;
    return static_cast<int>(std::clamp(std::trunc(ms), double(INT32_MIN), double(INT32_MAX)));
}

// 70000 becomes 65535, where a bare cast would wrap it to 4464.
quint16 portNumber(qint64 port) { return static_cast<quint16>(std::clamp<qint64>(port, 0, 65535)); }

}  // namespace

EngineConfigPushes::EngineConfigPushes(AppSettings& settings, VideoPlayer& player, OSCSender& timecodeSender,
                                       OSCSender& statusSender, StatusPublisher& publisher, EngineConfigHooks hooks,
                                       QObject* parent)
    : QObject(parent), settings_(settings), player_(player), timecodeSender_(timecodeSender),
      statusSender_(statusSender), publisher_(publisher), hooks_(std::move(hooks)) {}

EngineConfigPushes::~EngineConfigPushes() { stopWatching(); }

// A selected display overrides the stored mode without changing it: with "display:1" selected and
// a fixed mode stored this returns followSource, and the stored mode counts again once another
// output is chosen.
AJAOutputMode EngineConfigPushes::effectiveOutputMode() const {
    if (settings_.selectedOutputStableID.value().startsWith(QLatin1String("display:")))
        return AJAOutputMode::followSource;
    return settings_.outputMode.value();
}

void EngineConfigPushes::applyDefaultOutputFormat(AJAOutputFormat format) {
    // The raster is read on both sides of the call because only a change of width or height calls
    // for the follow-up work. A format change that keeps both stops after the player has taken it.
    const OutputRaster before = player_.synthOutputRaster();
    player_.setDefaultOutputFormat(format);
    const OutputRaster after = player_.synthOutputRaster();
    if (before.width == after.width && before.height == after.height) return;
    // A web row cued again ends the work here. Otherwise the preload is prepared again, but only
    // while a file is loaded.
    if (hooks_.recueLoadedWebRowForNewRaster && hooks_.recueLoadedWebRowForNewRaster()) return;
    if (player_.isFileLoaded() && hooks_.refreshAutoNextPreload) hooks_.refreshAutoNextPreload();
}

void EngineConfigPushes::applyOutputMode() { player_.setAJAOutputMode(effectiveOutputMode()); }

void EngineConfigPushes::pushTimecodeSettings() {
    player_.setKeyFill(settings_.keyFillEnabled.value(), settings_.keyFillExternal.value());
    player_.applyTimecodeSettings(TimecodeOutputSettings::fromAppSettings(settings_));
}

void EngineConfigPushes::reconfigureOSCSender() {
    // This push takes every sender setting as it stands, including a host still settling, so the
    // waiting one would only repeat it. The snapshot kept next is what later changes are compared
    // with in oscChangeWaits.
    cancelHostSettle();
    appliedOSC_ = OSCConfigSnapshot::of(settings_);
    if (settings_.oscEnabled.value())
        timecodeSender_.configure(settings_.oscHost.value(), portNumber(settings_.oscPort.value()),
                                  settings_.oscSourceAddress.value());
    else
        timecodeSender_.configure({}, 0, {});
    if (settings_.oscStatusEnabled.value())
        statusSender_.configure(settings_.oscStatusHost.value(), portNumber(settings_.oscStatusPort.value()), {});
    else
        statusSender_.configure({}, 0, {});
    publisher_.startOSCTimer();
}

// Does nothing while not watching. A look still pending is run at once, for all watches and not
// just the senders, since only that look can notice the last keystrokes and start the settle that
// is then cut short.
void EngineConfigPushes::commitOSCHost() {
    if (watches_.empty()) return;
    // The last keystrokes may not have been looked at yet.
    if (pendingLook_) {
        appScheduler().cancel(*pendingLook_);
        pendingLook_.reset();
        lookAtChanges();
    }
    // Empty when no host change is waiting, or when the look above already configured the senders
    // because more than a host had changed.
    if (!pendingHostSettle_) return;
    reconfigureOSCSender();
    emit pushRan(Push::oscSenders);
}

// Called only after the watch has seen a change. It compares with what the senders were given, not
// with the last value seen, so a host typed and then restored causes no push.
bool EngineConfigPushes::oscChangeWaits() {
    const OSCConfigSnapshot now = OSCConfigSnapshot::of(settings_);
    if (now == appliedOSC_) {
        // Typed back to what the senders have.
        cancelHostSettle();
        // True keeps lookAtChanges from running the push, which here means there is nothing left
        // to send.
        return true;
    }
    // Any difference beyond the hosts goes out immediately and takes a half-settled host along
    // with it.
    if (!OSCConfigSnapshot::differOnlyInHosts(appliedOSC_, now)) return false;
    // Every further change restarts the wait: edits looked at after 0, 200 and 400 ms reach the
    // senders at about 900 ms.
    cancelHostSettle();
    pendingHostSettle_ = appScheduler().schedule(kHostSettle, [this] {
        pendingHostSettle_.reset();
        reconfigureOSCSender();
        emit pushRan(Push::oscSenders);
    });
    return true;
}

void EngineConfigPushes::cancelHostSettle() {
    if (pendingHostSettle_) appScheduler().cancel(*pendingHostSettle_);
    pendingHostSettle_.reset();
}

void EngineConfigPushes::applyAudioRouting() {
    const QString monitorUID = settings_.monitorDeviceUID.value();
    player_.setAudioRouting(channelArray(settings_.sdiChannelMap.value()), settings_.deviceAudioEnabled.value());
    player_.setMonitorRouting(channelArray(settings_.monitorChannelMap.value()),
                              std::min(AudioOutputDevices::channelCount(monitorUID), kMonitorLaneLimit));
    // The monitor opens its stream at this rate on its own thread; a rate the device refuses
    // plays at the engine's, said once there.
    player_.setMonitorSampleRate(settings_.monitorSampleRate.value());
    player_.setMonitorAudio(settings_.monitorAudioEnabled.value(), monitorUID);
    player_.setMonitorAudioDelayMs(truncatedMilliseconds(settings_.monitorDelayMs.value()));
}

template <typename Read>
EngineConfigPushes::Watch EngineConfigPushes::watch(Push push, Read read, std::function<void()> run) {
    // The value read now is the baseline, so registering a watch never runs its push. It is held
    // by shared pointer so that copies of the std::function share one remembered value.
    auto last = std::make_shared<decltype(read())>(read());
    return {push,
            [read, last] {
                auto now = read();
                if (now == *last) return false;
                *last = std::move(now);
                return true;
            },
            std::move(run),
            {}};
}

void EngineConfigPushes::watchSettings() {
    // Starting over makes a second call harmless: without it each watch and the signal connection
    // would exist twice. The order of the entries below is the order in which the pushes run.
    stopWatching();
    AppSettings& s = settings_;
    watches_.push_back(watch(
        Push::outputFormat, [&s] { return s.defaultOutputFormat.value(); },
        [this] { applyDefaultOutputFormat(settings_.defaultOutputFormat.value()); }));
    // Both settings are watched as a pair because effectiveOutputMode depends on both.
    watches_.push_back(watch(
        Push::outputMode, [&s] { return std::make_pair(s.outputMode.value(), s.selectedOutputStableID.value()); },
        [this] { applyOutputMode(); }));
    watches_.push_back(watch(
        Push::idleContent, [&s] { return s.idleContent.value(); },
        [this] { player_.setIdleContent(settings_.idleContent.value()); }));
    watches_.push_back(watch(
        Push::pointerHiding, [&s] { return s.hideCursorOnExternal.value(); },
        [this] { zk_set_hide_cursor_on_external(settings_.hideCursorOnExternal.value()); }));
    watches_.push_back(watch(
        Push::idleImage, [&s] { return s.idleImagePath.value(); },
        [this] { player_.setIdleImagePath(settings_.idleImagePath.value().value_or(QString())); }));
    watches_.push_back(watch(
        Push::timecodeOutputs, [&s] { return TimecodeSettingsSnapshot::of(s); }, [this] { pushTimecodeSettings(); }));
    watches_.push_back(watch(
        Push::bufferDepth, [&s] { return s.ramBufferFrames.value(); },
        [this] { player_.setRamBufferDepth(engineInt(settings_.ramBufferFrames.value())); }));
    watches_.push_back(watch(
        Push::oscSenders, [&s] { return OSCConfigSnapshot::of(s); }, [this] { reconfigureOSCSender(); }));
    // Has to follow the sender entry directly, since back() is whichever watch was added last.
    watches_.back().waits = [this] { return oscChangeWaits(); };
    appliedOSC_ = OSCConfigSnapshot::of(s);
    watches_.push_back(watch(
        Push::audioRouting, [&s] { return AudioConfigSnapshot::of(s); }, [this] { applyAudioRouting(); }));
    settingsConnection_ = connect(&settings_, &SettingsObject::objectWillChange, this, [this] { scheduleLook(); });
}

// The scheduled tasks capture this object, so the destructor relies on both being cancelled here.
// A host change still settling is dropped, not sent.
void EngineConfigPushes::stopWatching() {
    disconnect(settingsConnection_);
    if (pendingLook_) appScheduler().cancel(*pendingLook_);
    pendingLook_.reset();
    cancelHostSettle();
    watches_.clear();
}

void EngineConfigPushes::scheduleLook() {
    // The change announced is not made yet, and more may follow in the same burst.
    if (pendingLook_) return;
    // A zero delay puts the look after the current call, when the new values can be read. The id
    // is cleared before looking, so a setting changed by a push can schedule another look.
    pendingLook_ = appScheduler().schedule(std::chrono::milliseconds(0), [this] {
        pendingLook_.reset();
        lookAtChanges();
    });
}

void EngineConfigPushes::lookAtChanges() {
    // Neither a push nor a directly connected receiver of pushRan may start or stop watching,
    // because that would change the vector being walked.
    for (const Watch& w : watches_) {
        // takeChange stores the new value even if the push then waits. From there the settle timer
        // alone is responsible for running it, as the next look sees no difference.
        if (!w.takeChange() || (w.waits && w.waits())) continue;
        w.run();
        emit pushRan(w.push);
    }
}

}  // namespace orvelo
