/*
 * Ties the remote-control members to the receivers, settings, playlist and mirror. start() applies
 * the current configuration first, then installs the LTC callback, the settings watch and the
 * row-change connection; stop() takes those three down and halts the publisher's timers. An LTC
 * frame goes to the triggers, whose play action runs back through the dispatcher, and changed
 * setting keys are mapped to the push they affect.
 */
#include "mainwindow/control/WindowControl.h"

#include "mainwindow/TransportControllers.h"
#include "model/PlaylistManager.h"
#include "remote/LTCReceiver.h"
#include "remote/osc/OSCReceiver.h"
#include "settings/AppSettings.h"
#include "sync/SyncMirror.h"

namespace orvelo {

// Members initialise in the header's declaration order, so publisher_ exists before pushes_
// receives it and dispatcher_ before the trigger callback that captures this. Keep that order when
// adding members.
WindowControl::WindowControl(WindowControlServices services, QObject* parent)
    : QObject(parent), transport_(services.transport), oscReceiver_(services.oscReceiver),
      ltcReceiver_(services.ltcReceiver),
      publisher_(services.transport, StatusSenders{services.timecodeSender, services.statusSender}, services.countdown),
      pushes_(services.transport.settings, services.transport.player, services.timecodeSender, services.statusSender,
              publisher_, std::move(services.engineHooks)),
      dispatcher_(services.transport, services.controllers, std::move(services.commandHooks), services.oscReceiver,
                  services.syncInstance),
      ltcTriggers_(services.transport, *services.controllers.activation, [this] { dispatcher_.oscPlay(); }) {}

WindowControl::~WindowControl() {
    stop();
    // The receiver and the mirror outlive the window; nothing may reach its members once gone.
    oscReceiver_.setOnCommand(nullptr);
    transport_.mirror.setRelayDelivery(nullptr);
}

void WindowControl::start() {
    pushes_.reconfigureOSCSender();
    pushes_.applyAudioRouting();
    dispatcher_.reconfigureOSCReceiver();
    // A Backup that follows its Primary takes its cues from the Primary, not from LTC.
    ltcReceiver_.onFrame = [this](const LTCFrame& frame) {
        // The role is asked for on each frame, so a change takes effect at the next one without
        // installing the callback again.
        if (!transport_.mirror.isFollowingPrimary()) ltcTriggers_.handleIncomingLTC(frame);
    };
    pushes_.watchSettings();
    // The handle is kept because stop() disconnects through it; it holds just the latest
    // connection, so pair each start() with a stop().
    currentRowConnection_ =
        connect(&transport_.playlist, &PlaylistManager::currentIndexChanged, this, &WindowControl::currentRowChanged);
}

void WindowControl::stop() {
    // Disconnecting an empty or already closed handle does nothing, so the destructor can call
    // stop() after the window has.
    disconnect(currentRowConnection_);
    pushes_.stopWatching();
    publisher_.stopOSCTimer();
    ltcReceiver_.onFrame = nullptr;
}

void WindowControl::reapplyForKeys(const QStringList& keys) {
    const auto any = [&keys](std::initializer_list<const char*> prefixes) {
        for (const QString& key : keys)
            for (const char* prefix : prefixes)
                if (key.startsWith(QLatin1String(prefix))) return true;
        return false;
    };
    if (any({"appSettings.oscrx."})) dispatcher_.reconfigureOSCReceiver();
    // The closing dot keeps the groups apart: a key beginning "appSettings.oscrx." does not match
    // "appSettings.osc.".
    if (any({"appSettings.osc.", "appSettings.oscstatus."})) pushes_.reconfigureOSCSender();
    if (any({"appSettings.tc."})) pushes_.pushTimecodeSettings();
    if (any({"appSettings.audio."})) pushes_.applyAudioRouting();
}

void WindowControl::currentRowChanged() {
    // The per-frame send rate follows the new clip's frame rate.
    if (transport_.settings.oscEnabled.value() && transport_.settings.oscSendRate.value() == OSCSendRate::perFrame)
        publisher_.startOSCTimer();
}

}  // namespace orvelo
