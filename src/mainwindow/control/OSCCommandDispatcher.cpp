/*
 * Routes OSC commands to the transport controllers and window hooks and answers each with taken or
 * refused. Commands from the receiver pass a Backup filter first, while those delivered by the
 * mirror go straight to the dispatching switch. Several handlers offer their command to the mirror
 * before acting, and when it accepts, they do nothing locally. Where that offer stands relative to
 * the checks decides what gets relayed and what is refused here.
 */
#include "mainwindow/control/OSCCommandDispatcher.h"

#include "log/Log.h"
#include "mainwindow/PlaylistRowQueries.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/TransportControllers.h"
#include "mainwindow/control/OSCCommandText.h"
#include "mainwindow/transport/ActivationController.h"
#include "mainwindow/transport/AutoModeController.h"
#include "mainwindow/transport/ClipNavigator.h"
#include "mainwindow/transport/PlayPauseController.h"
#include "mainwindow/transport/ShuttleController.h"
#include "model/Playhead.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCCommand.h"
#include "remote/osc/OSCReceiver.h"
#include "settings/AppSettings.h"
#include "sync/SyncMirror.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

namespace {

using Case = OSCCommand::Case;

// Bounds for the resulting gain of a clip, not for the adjustment that a command carries.
constexpr double kLowestClipGainDB = -60.0;
constexpr double kHighestClipGainDB = 20.0;

const QString kNoClip = QStringLiteral("no clip is loaded");
const QString kNotFinite = QStringLiteral("its value is not a finite number");

// A hook that is not set still counts as taken, so the sender gets no refusal for it.
OSCCommandOutcome callIfSet(const std::function<void()>& member) {
    if (member) member();
    return OSCCommandOutcome::taken();
}

OSCCommandOutcome taken() { return OSCCommandOutcome::taken(); }

// Other white space, such as a line break, stays in place. Text made only of blanks gives an empty
// string, since first runs up to last.
QString trimmedBlanksAndTabs(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.mid(first, last - first);
}

}  // namespace

OSCCommandDispatcher::OSCCommandDispatcher(TransportContext context, TransportControllers& controllers,
                                           WindowCommandHooks hooks, OSCReceiver& receiver, qint64 syncInstance)
    : context_(context), controllers_(controllers), hooks_(std::move(hooks)), receiver_(receiver),
      syncInstance_(syncInstance) {}

// Logs "[OSC-RX] <what> <reason>" and refuses with the reason.
OSCCommandOutcome OSCCommandDispatcher::refusedWithLine(const std::string& what, const QString& reason) {
    // The two parts are joined as they are, so what has to end with a space.
    logRefusal(what + reason.toStdString());
    return OSCCommandOutcome::refused(reason);
}

void OSCCommandDispatcher::logRefusal(std::string line) {
    // An empty answer from admit means that nothing is to be written for this refusal. The outcome
    // returned to the sender does not depend on it.
    if (const std::string admitted = refusalLines_.admit(std::move(line)); !admitted.empty()) {
        log::line("OSC-RX", admitted);
    }
}

// Both handlers are in place before configure can open the port. They capture this object, so
// neither the receiver nor the mirror may deliver a command after it is gone.
void OSCCommandDispatcher::reconfigureOSCReceiver() {
    receiver_.setOnCommand([this](const OSCCommand& command) { return receive(command); });
    // Commands the Primary relays, and this Primary's own at their deadline, are carried
    // out here without the Backup filter.
    context_.mirror.setRelayDelivery([this](const OSCCommand& command) { handleOSCCommand(command); });
    // Instances numbered 2 and above keep the receiver off whatever the setting says.
    const bool enabled = context_.settings.oscRxEnabled.value() && syncInstance_ < 2;
    const auto port = static_cast<quint16>(std::clamp<qint64>(context_.settings.oscRxPort.value(), 0, 65535));
    receiver_.configure(enabled, port, context_.settings.oscRxPrefix.value());
}

OSCCommandOutcome OSCCommandDispatcher::receive(const OSCCommand& command) {
    // While following, only muting and volume still act on commands received directly. Their
    // handlers do not offer anything to the mirror, so each machine adjusts its own sound.
    if (!context_.mirror.isFollowingPrimary() || command.kind() == Case::muteAll ||
        command.kind() == Case::volumeAdjust) {
        return handleOSCCommand(command);
    }
    logRefusal("ignored " + log::outsideText(oscCommandText(command).toStdString()) +
               " — this Backup follows its Primary");
    return OSCCommandOutcome::refused(QStringLiteral("this Backup follows its Primary"));
}

// Taken means the command was understood and passed on, not that something moved: play while
// already playing is taken as well. Refusals come only from the handlers whose outcome is returned
// directly, such as a bad index or a value that is not finite.
OSCCommandOutcome OSCCommandDispatcher::handleOSCCommand(const OSCCommand& command) {
    switch (command.kind()) {
    case Case::play: oscPlay(); return taken();
    case Case::pause: oscPause(); return taken();
    case Case::playpause: controllers_.playPause->togglePlayPause(); return taken();
    case Case::ff: controllers_.shuttle->pressL(); return taken();
    case Case::rewind: controllers_.shuttle->pressJ(); return taken();
    case Case::jumpToStart: return callIfSet(hooks_.jumpToStart);
    case Case::jumpToEnd: return callIfSet(hooks_.jumpToEnd);
    case Case::markIn: return callIfSet(hooks_.setInAtPlayhead);
    case Case::markOut: return callIfSet(hooks_.setOutAtPlayhead);
    case Case::clearTrim: return callIfSet(hooks_.clearTrim);
    case Case::loop: oscSetLoop(command.flag()); return taken();
    case Case::autonext: oscSetAutoNext(command.flag()); return taken();
    case Case::selectNext: return callIfSet(hooks_.selectNextInPlaylist);
    case Case::selectPrev: return callIfSet(hooks_.selectPreviousInPlaylist);
    case Case::load: controllers_.activation->activateSelectedClip(); return taken();
    case Case::clipNext: controllers_.navigator->goToNextClip(); return taken();
    case Case::clipPrev: controllers_.navigator->goToPreviousClip(); return taken();
    case Case::loadName: return oscLoadByName(command.text());
    case Case::loadIndex: return oscLoadByIndex(command.integer());
    case Case::jumpToLast: return jumpBy(command, hooks_.jumpToRemaining);
    case Case::jump: return jumpBy(command, hooks_.jumpByOffset);
    case Case::gotoSeconds: return oscGotoSeconds(command);
    case Case::gotoPercent: return oscGotoPercent(command);
    case Case::jumpToMark: return oscJumpToMark(command.integer());
    case Case::muteAll:
        if (hooks_.setAllChannelsMuted) hooks_.setAllChannelsMuted(command.flag());
        return taken();
    case Case::volumeAdjust: return oscAdjustVolume(command);
    }
    return taken();
}

void OSCCommandDispatcher::oscPlay() {
    // Runs before the offer, so the shuttle is ended even when the mirror takes the play and this
    // method returns.
    controllers_.shuttle->endShuttleBeforePlayRelay();
    if (offeredToMirror(OSCCommand::plain(Case::play))) return;
    if (context_.state.jklSpeed() != 0) {
        // A shuttle speed still set means that playback is under shuttle control; play then
        // becomes speed 1 instead of a toggle.
        controllers_.shuttle->applyShuttleSpeed(1);
        return;
    }
    // The engine's own state, not the published one, which lags by up to a poll: a second
    // play soon after the first must not pause.
    if (!controllers_.playPause->isRolling()) {
        // The toggle is used only when nothing rolls, which makes a repeated play harmless.
        controllers_.playPause->togglePlayPause();
    } else if (context_.state.shuttleEndedForPlayRelay()) {
        // Here the engine still rolls after a shuttle that was ended for this play, and a toggle
        // would pause it. The flag is cleared first so that the direct play happens once.
        context_.state.setShuttleEndedForPlayRelay(false);
        context_.player.play();
    }
}

void OSCCommandDispatcher::oscPause() {
    if (offeredToMirror(OSCCommand::plain(Case::pause))) return;
    if (context_.state.jklSpeed() != 0) {
        // In a shuttle, pausing is speed 0. Toggling below happens only while rolling, so a second
        // pause does not start the clip.
        controllers_.shuttle->applyShuttleSpeed(0);
        return;
    }
    if (controllers_.playPause->isRolling()) controllers_.playPause->togglePlayPause();
}

// Without a value the loop is toggled; with one, the hook runs only if it differs from the current
// row. No current row counts as not looping, so a value of false then does nothing.
void OSCCommandDispatcher::oscSetLoop(std::optional<bool> value) {
    if (offeredToMirror(OSCCommand::withFlag(Case::loop, value))) return;
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    const bool looping = row && row->isLooping;
    if (!value || *value != looping) callIfSet(hooks_.toggleLoop);
}

void OSCCommandDispatcher::oscSetAutoNext(std::optional<bool> value) {
    if (offeredToMirror(OSCCommand::withFlag(Case::autonext, value))) return;
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    // No current row counts as off here too, so a request for off is then left alone.
    const bool autoNext = row && row->autoplayNext;
    // A value that differs steps the cycle once, as the AUTO button does.
    if (!value || *value != autoNext) controllers_.autoMode->cycleAutoMode();
}

// The name is offered before the search, exactly as received, so an accepted command is reported
// as taken even if no row here has that name.
OSCCommandOutcome OSCCommandDispatcher::oscLoadByName(const QString& name) {
    if (offeredToMirror(OSCCommand::withText(Case::loadName, name))) return taken();
    const QString wanted = trimmedBlanksAndTabs(name).toLower();
    const QList<PlaylistItem>& rows = context_.playlist.items();
    for (int index = 0; index < rows.size(); ++index) {
        // The whole name must match, ignoring case: " intro " finds "INTRO" but not "Intro 2".
        // With duplicate names the first row wins.
        if (rows[index].displayName.toLower() == wanted) {
            controllers_.activation->handleDoubleClick(index);
            return taken();
        }
    }
    logRefusal("/load/name: no clip named \"" + log::outsideText(name.toStdString()) + "\"");
    return OSCCommandOutcome::refused(QStringLiteral("no clip named \"%1\"").arg(name));
}

// As with names, the range is checked only when the mirror has not taken the command, so the
// refusal speaks of this machine's own list.
OSCCommandOutcome OSCCommandDispatcher::oscLoadByIndex(std::int64_t number) {
    if (offeredToMirror(OSCCommand::withInteger(Case::loadIndex, number))) return taken();
    if (const std::optional<int> row = rawIndex(context_.playlist, number)) {
        controllers_.activation->handleDoubleClick(*row);
        return taken();
    }
    return refusedWithLine(log::format("/load/index %lld ", static_cast<long long>(number)),
                           QStringLiteral("out of range (1...%1 clips)").arg(clipCount(context_.playlist)));
}

OSCCommandOutcome OSCCommandDispatcher::oscGotoSeconds(const OSCCommand& command) {
    const std::optional<double> seconds = acceptedOSCNumber(command);
    // Refused before the offer, so a value that is not finite is never relayed. The clip is looked
    // up only after the offer, since a command the mirror takes needs none here.
    if (!seconds) return OSCCommandOutcome::refused(kNotFinite);
    if (offeredToMirror(OSCCommand::withNumber(Case::gotoSeconds, *seconds))) return taken();
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return OSCCommandOutcome::refused(kNoClip);
    // Seconds become a frame through this row's own rate and length.
    controllers_.shuttle->seekPreservingPlayState(
        Playhead::frameNearestSeconds(*seconds, row->fileInfo.frameRate, row->fileInfo.totalFrames));
    return taken();
}

// Follows the same order as oscGotoSeconds, but needs only the length: a percentage does not
// depend on the frame rate.
OSCCommandOutcome OSCCommandDispatcher::oscGotoPercent(const OSCCommand& command) {
    const std::optional<double> percent = acceptedOSCNumber(command);
    if (!percent) return OSCCommandOutcome::refused(kNotFinite);
    if (offeredToMirror(OSCCommand::withNumber(Case::gotoPercent, *percent))) return taken();
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return OSCCommandOutcome::refused(kNoClip);
    controllers_.shuttle->seekPreservingPlayState(Playhead::frameAtPercent(*percent, row->fileInfo.totalFrames));
    return taken();
}

// The clip and the range are checked before the offer, unlike in the other seeks, because the mark
// has to be resolved to a position before there is anything to relay.
OSCCommandOutcome OSCCommandDispatcher::oscJumpToMark(std::int64_t number) {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return OSCCommandOutcome::refused(kNoClip);
    const qsizetype count = row->bookmarks.size();
    // Marks are counted from 1, so mark 3 is bookmarks[2]. With no marks every number is refused.
    if (number < 1 || number > count) {
        return refusedWithLine(log::format("/jumptomark %lld ", static_cast<long long>(number)),
                               QStringLiteral("out of range (1...%1)").arg(count));
    }
    const std::int64_t frame = row->bookmarks[static_cast<qsizetype>(number - 1)].frame;
    // The relay carries seconds; the Backup turns them into a frame at its own rate.
    const double seconds = static_cast<double>(frame) / std::max(row->fileInfo.frameRate, 1.0);
    if (offeredToMirror(OSCCommand::withNumber(Case::gotoSeconds, seconds))) return taken();
    // The local seek uses the stored frame itself, so no rounding through seconds comes in.
    controllers_.shuttle->seekPreservingPlayState(frame);
    return taken();
}

// The value is a step relative to the stored gain, so sending the same command twice moves the
// gain twice.
OSCCommandOutcome OSCCommandDispatcher::oscAdjustVolume(const OSCCommand& command) {
    const std::optional<double> decibels = acceptedOSCNumber(command);
    if (!decibels) return OSCCommandOutcome::refused(kNotFinite);
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    // A folder can be the current row but has no gain to adjust, so it is refused like an empty
    // playlist position.
    if (!row || row->isFolder()) return OSCCommandOutcome::refused(kNoClip);
    if (!hooks_.applyClipGain) return taken();
    // A stored gain that is not a number counts as 0 dB, so the row's gain becomes a number again.
    const double stored = std::isfinite(row->gainDB) ? row->gainDB : 0.0;
    // The sum is limited, not the step: 15 dB plus 10 gives 20, and -55 dB minus 10 gives -60.
    hooks_.applyClipGain(std::clamp(stored + *decibels, kLowestClipGainDB, kHighestClipGainDB));
    return taken();
}

// The value is checked before the hook is looked at, so a bad number is refused even when no hook
// is set. No offer to the mirror is made here.
OSCCommandOutcome OSCCommandDispatcher::jumpBy(const OSCCommand& command, const std::function<void(double)>& member) {
    const std::optional<double> seconds = acceptedOSCNumber(command);
    if (!seconds) return OSCCommandOutcome::refused(kNotFinite);
    if (member) member(*seconds);
    return taken();
}

// True means the mirror has taken the command over; the caller must then return without acting, or
// it would be carried out here as well.
bool OSCCommandDispatcher::offeredToMirror(const OSCCommand& command) {
    return context_.mirror.interceptTransport(command);
}

}  // namespace orvelo
