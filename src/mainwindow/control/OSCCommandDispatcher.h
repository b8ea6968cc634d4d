#pragma once

// Where remote commands take effect. It configures the OSC receiver from the settings,
// keeps a Backup that follows its Primary from being driven by its own OSC input, carries
// out the commands the mirror delivers, and maps each command to the member the window's
// buttons and keys use. Ten adapters fit a command's argument to the window's state.
// Main thread.

#include "log/LineBudget.h"
#include "mainwindow/control/WindowCommandHooks.h"
#include "mainwindow/transport/TransportContext.h"
#include "remote/osc/OSCCommandOutcome.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class OSCCommand;
class OSCReceiver;

namespace orvelo {

struct TransportControllers;

class OSCCommandDispatcher {
public:
    // `syncInstance` is this copy's instance number on the machine; copies above the first
    // never listen.
    OSCCommandDispatcher(TransportContext context, TransportControllers& controllers, WindowCommandHooks hooks,
                         OSCReceiver& receiver, qint64 syncInstance);

    // Installs the receiver's and the mirror's handlers and configures the receiver; the
    // receiver rebinds only when its enabled state or port really changed.
    void reconfigureOSCReceiver();

    // The receiver's handler: a following Backup takes only mute-all and volume commands.
    OSCCommandOutcome receive(const OSCCommand& command);
    // Refused: a row number or name, or a bookmark, that is not there; a seek, jump or
    // level with no clip to act on or with a number that is not finite.
    OSCCommandOutcome handleOSCCommand(const OSCCommand& command);

    // The play of the OSC "play" command; LTC triggers start their cue with it too.
    void oscPlay();

private:
    void oscPause();
    void oscSetLoop(std::optional<bool> value);
    void oscSetAutoNext(std::optional<bool> value);
    OSCCommandOutcome oscLoadByName(const QString& name);
    OSCCommandOutcome oscLoadByIndex(std::int64_t number);
    OSCCommandOutcome oscGotoSeconds(const OSCCommand& command);
    OSCCommandOutcome oscGotoPercent(const OSCCommand& command);
    OSCCommandOutcome oscJumpToMark(std::int64_t number);
    OSCCommandOutcome oscAdjustVolume(const OSCCommand& command);
    OSCCommandOutcome jumpBy(const OSCCommand& command, const std::function<void(double)>& member);
    // True when the mirror took the command to carry it out at the common deadline.
    bool offeredToMirror(const OSCCommand& command);
    OSCCommandOutcome refusedWithLine(const std::string& what, const QString& reason);
    // A peer can send refused commands as fast as the network carries them.
    void logRefusal(std::string line);

    TransportContext context_;
    TransportControllers& controllers_;
    WindowCommandHooks hooks_;
    OSCReceiver& receiver_;
    const qint64 syncInstance_;
    static constexpr int kRefusalLinesPerSecond = 20;
    log::LineBudget refusalLines_{kRefusalLinesPerSecond};
};

}  // namespace orvelo
