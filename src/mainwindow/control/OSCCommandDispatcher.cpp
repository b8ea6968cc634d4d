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

constexpr double kLowestClipGainDB = -60.0;
constexpr double kHighestClipGainDB = 20.0;

void callIfSet(const std::function<void()>& member) {
    if (member) member();
}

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
                                           WindowCommandHooks hooks, OSCReceiver& receiver, int syncInstance)
    : context_(context), controllers_(controllers), hooks_(std::move(hooks)), receiver_(receiver),
      syncInstance_(syncInstance) {}

void OSCCommandDispatcher::reconfigureOSCReceiver() {
    receiver_.setOnCommand([this](const OSCCommand& command) { receive(command); });
    // Commands the Primary relays, and this Primary's own at their deadline, are carried
    // out here without the Backup filter.
    context_.mirror.setRelayDelivery([this](const OSCCommand& command) { handleOSCCommand(command); });
    const bool enabled = context_.settings.oscRxEnabled.value() && syncInstance_ < 2;
    const auto port = static_cast<quint16>(std::clamp<qint64>(context_.settings.oscRxPort.value(), 0, 65535));
    receiver_.configure(enabled, port, context_.settings.oscRxPrefix.value());
}

void OSCCommandDispatcher::receive(const OSCCommand& command) {
    if (!context_.mirror.isFollowingPrimary() || command.kind() == Case::muteAll ||
        command.kind() == Case::volumeAdjust) {
        handleOSCCommand(command);
        return;
    }
    log::line("OSC-RX", "ignored " + oscCommandText(command).toStdString() + " — this Backup follows its Primary");
}

void OSCCommandDispatcher::handleOSCCommand(const OSCCommand& command) {
    switch (command.kind()) {
    case Case::play: oscPlay(); break;
    case Case::pause: oscPause(); break;
    case Case::playpause: controllers_.playPause->togglePlayPause(); break;
    case Case::ff: controllers_.shuttle->pressL(); break;
    case Case::rewind: controllers_.shuttle->pressJ(); break;
    case Case::jumpToStart: callIfSet(hooks_.jumpToStart); break;
    case Case::jumpToEnd: callIfSet(hooks_.jumpToEnd); break;
    case Case::markIn: callIfSet(hooks_.setInAtPlayhead); break;
    case Case::markOut: callIfSet(hooks_.setOutAtPlayhead); break;
    case Case::clearTrim: callIfSet(hooks_.clearTrim); break;
    case Case::loop: oscSetLoop(command.flag()); break;
    case Case::autonext: oscSetAutoNext(command.flag()); break;
    case Case::selectNext: callIfSet(hooks_.selectNextInPlaylist); break;
    case Case::selectPrev: callIfSet(hooks_.selectPreviousInPlaylist); break;
    case Case::load: controllers_.activation->activateSelectedClip(); break;
    case Case::clipNext: controllers_.navigator->goToNextClip(); break;
    case Case::clipPrev: controllers_.navigator->goToPreviousClip(); break;
    case Case::loadName: oscLoadByName(command.text()); break;
    case Case::loadIndex: oscLoadByIndex(command.integer()); break;
    case Case::jumpToLast: jumpBy(command, hooks_.jumpToRemaining); break;
    case Case::jump: jumpBy(command, hooks_.jumpByOffset); break;
    case Case::gotoSeconds: oscGotoSeconds(command); break;
    case Case::gotoPercent: oscGotoPercent(command); break;
    case Case::jumpToMark: oscJumpToMark(command.integer()); break;
    case Case::muteAll:
        if (hooks_.setAllChannelsMuted) hooks_.setAllChannelsMuted(command.flag());
        break;
    case Case::volumeAdjust: oscAdjustVolume(command); break;
    }
}

void OSCCommandDispatcher::oscPlay() {
    controllers_.shuttle->endShuttleBeforePlayRelay();
    if (offeredToMirror(OSCCommand::plain(Case::play))) return;
    if (context_.state.jklSpeed() != 0) {
        controllers_.shuttle->applyShuttleSpeed(1);
        return;
    }
    // The engine's own state, not the published one, which lags by up to a poll: a second
    // play soon after the first must not pause.
    if (!controllers_.playPause->isRolling()) {
        controllers_.playPause->togglePlayPause();
    } else if (context_.state.shuttleEndedForPlayRelay()) {
        context_.state.setShuttleEndedForPlayRelay(false);
        context_.player.play();
    }
}

void OSCCommandDispatcher::oscPause() {
    if (offeredToMirror(OSCCommand::plain(Case::pause))) return;
    if (context_.state.jklSpeed() != 0) {
        controllers_.shuttle->applyShuttleSpeed(0);
        return;
    }
    if (controllers_.playPause->isRolling()) controllers_.playPause->togglePlayPause();
}

void OSCCommandDispatcher::oscSetLoop(std::optional<bool> value) {
    if (offeredToMirror(OSCCommand::withFlag(Case::loop, value))) return;
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    const bool looping = row && row->isLooping;
    if (!value || *value != looping) callIfSet(hooks_.toggleLoop);
}

void OSCCommandDispatcher::oscSetAutoNext(std::optional<bool> value) {
    if (offeredToMirror(OSCCommand::withFlag(Case::autonext, value))) return;
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    const bool autoNext = row && row->autoplayNext;
    // A value that differs steps the cycle once, as the AUTO button does.
    if (!value || *value != autoNext) controllers_.autoMode->cycleAutoMode();
}

void OSCCommandDispatcher::oscLoadByName(const QString& name) {
    if (offeredToMirror(OSCCommand::withText(Case::loadName, name))) return;
    const QString wanted = trimmedBlanksAndTabs(name).toLower();
    const QList<PlaylistItem>& rows = context_.playlist.items();
    for (int index = 0; index < rows.size(); ++index) {
        if (rows[index].displayName.toLower() == wanted) {
            controllers_.activation->handleDoubleClick(index);
            return;
        }
    }
    log::line("OSC-RX", "/load/name: no clip named \"" + name.toStdString() + "\"");
}

void OSCCommandDispatcher::oscLoadByIndex(std::int64_t number) {
    if (offeredToMirror(OSCCommand::withInteger(Case::loadIndex, number))) return;
    if (const std::optional<int> row = rawIndex(context_.playlist, number)) {
        controllers_.activation->handleDoubleClick(*row);
        return;
    }
    log::line("OSC-RX", log::format("/load/index %lld out of range (1...%d clips)", static_cast<long long>(number),
                                    clipCount(context_.playlist)));
}

void OSCCommandDispatcher::oscGotoSeconds(const OSCCommand& command) {
    const std::optional<double> seconds = acceptedOSCNumber(command);
    if (!seconds || offeredToMirror(OSCCommand::withNumber(Case::gotoSeconds, *seconds))) return;
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    controllers_.shuttle->seekPreservingPlayState(
        Playhead::frameNearestSeconds(*seconds, row->fileInfo.frameRate, row->fileInfo.totalFrames));
}

void OSCCommandDispatcher::oscGotoPercent(const OSCCommand& command) {
    const std::optional<double> percent = acceptedOSCNumber(command);
    if (!percent || offeredToMirror(OSCCommand::withNumber(Case::gotoPercent, *percent))) return;
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    controllers_.shuttle->seekPreservingPlayState(Playhead::frameAtPercent(*percent, row->fileInfo.totalFrames));
}

void OSCCommandDispatcher::oscJumpToMark(std::int64_t number) {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    const qsizetype count = row->bookmarks.size();
    if (number < 1 || number > count) {
        log::line("OSC-RX", log::format("/jumptomark %lld out of range (1...%lld)", static_cast<long long>(number),
                                        static_cast<long long>(count)));
        return;
    }
    const std::int64_t frame = row->bookmarks[static_cast<qsizetype>(number - 1)].frame;
    // The relay carries seconds; the Backup turns them into a frame at its own rate.
    const double seconds = static_cast<double>(frame) / std::max(row->fileInfo.frameRate, 1.0);
    if (offeredToMirror(OSCCommand::withNumber(Case::gotoSeconds, seconds))) return;
    controllers_.shuttle->seekPreservingPlayState(frame);
}

void OSCCommandDispatcher::oscAdjustVolume(const OSCCommand& command) {
    const std::optional<double> decibels = acceptedOSCNumber(command);
    if (!decibels) return;
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row || row->isFolder() || !hooks_.applyClipGain) return;
    // A stored gain that is not a number counts as 0 dB, so the row's gain becomes a number again.
    const double stored = std::isfinite(row->gainDB) ? row->gainDB : 0.0;
    hooks_.applyClipGain(std::clamp(stored + *decibels, kLowestClipGainDB, kHighestClipGainDB));
}

void OSCCommandDispatcher::jumpBy(const OSCCommand& command, const std::function<void(double)>& member) {
    const std::optional<double> seconds = acceptedOSCNumber(command);
    if (seconds && member) member(*seconds);
}

bool OSCCommandDispatcher::offeredToMirror(const OSCCommand& command) {
    return context_.mirror.interceptTransport(command);
}

}  // namespace orvelo
