#pragma once

// The main window's remote-control and engine-configuration side in one object: the
// engine and sender pushes with their settings watch, the OSC command dispatcher, the LTC
// triggers and the status and countdown publishing. The window builds it with what it
// needs and calls start() when it is shown and stop() when it goes. Main thread.

#include "mainwindow/control/EngineConfigPushes.h"
#include "mainwindow/control/LTCTriggerController.h"
#include "mainwindow/control/OSCCommandDispatcher.h"
#include "mainwindow/control/StatusPublisher.h"

#include <QObject>
#include <QStringList>

class OSCReceiver;
class OSCSender;

namespace orvelo {

class CountdownEngine;
class LTCReceiver;

struct WindowControlServices {
    TransportContext transport;
    TransportControllers& controllers;
    WindowCommandHooks commandHooks;
    EngineConfigHooks engineHooks;
    OSCReceiver& oscReceiver;
    OSCSender& timecodeSender;
    OSCSender& statusSender;
    LTCReceiver& ltcReceiver;
    CountdownEngine& countdown;
    // This copy's instance number on the machine (SyncSandbox::instance()).
    qint64 syncInstance = 1;
};

class WindowControl final : public QObject {
    Q_OBJECT
public:
    explicit WindowControl(WindowControlServices services, QObject* parent = nullptr);
    ~WindowControl() override;

    // When the window is shown: the senders and publishing timers, the audio routing, the
    // OSC receiver with its handlers, the LTC callback and the settings watch.
    void start();
    // When the window goes: the publishing timers, the settings watch and the LTC callback
    // stop. The OSC receiver keeps listening until the application terminates.
    void stop();

    // Settings applied from a project or from the Primary: re-applies the groups whose
    // keys begin "appSettings.oscrx.", "appSettings.osc."/"appSettings.oscstatus.",
    // "appSettings.tc." and "appSettings.audio.".
    void reapplyForKeys(const QStringList& keys);

    EngineConfigPushes& pushes() { return pushes_; }
    OSCCommandDispatcher& dispatcher() { return dispatcher_; }
    LTCTriggerController& ltcTriggers() { return ltcTriggers_; }
    StatusPublisher& publisher() { return publisher_; }

private:
    void currentRowChanged();

    TransportContext transport_;
    OSCReceiver& oscReceiver_;
    LTCReceiver& ltcReceiver_;
    StatusPublisher publisher_;
    EngineConfigPushes pushes_;
    OSCCommandDispatcher dispatcher_;
    LTCTriggerController ltcTriggers_;
    QMetaObject::Connection currentRowConnection_;
};

}  // namespace orvelo
