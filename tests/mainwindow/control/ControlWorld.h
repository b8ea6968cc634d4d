#pragma once

// The window's control side over a whole transport: the real OSC receiver on a free
// loopback port, the two senders, an LTC receiver capturing from a scripted input, the
// countdown model, and WindowControl wired as the window wires it. The members that other
// parts of the window provide are recorded by name with their argument.

#include "../transport/TransportWorld.h"
#include "Patience.h"
#include "ScriptedLTCInput.h"
#include "countdown/CountdownEngine.h"
#include "mainwindow/control/WindowControl.h"
#include "remote/LTCReceiver.h"
#include "remote/osc/OSCLog.h"
#include "remote/osc/OSCReceiver.h"
#include "remote/osc/OSCSender.h"

#include "../../settings/FakeAudioDevices.h"

#include <QStringList>

#include <memory>
#include <ostream>

// Test failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace orvelo::test {

// How long a peer (oscsend, a socket) may take to answer on a busy machine.
inline constexpr int kNetworkWaitMs = kPatienceMs;

struct ControlWorld {
    explicit ControlWorld(int syncInstance = 1);
    ~ControlWorld();

    // Sends one message to the receiver with liblo's oscsend (address under "/orvelo",
    // then its type tags and values), and waits until the main thread has run it.
    void oscsend(const QStringList& addressAndArguments);
    // Sends one datagram as it stands from a UDP socket of its own, and waits as oscsend does.
    void sendDatagram(const QByteArray& datagram);
    // Runs queued main-thread calls and waits for what they handed the player's worker.
    void settle();
    // Waits until the main thread has run the message after the incoming log's `before` entries.
    void settleAfterEntry(qsizetype before);

    TransportWorld transport;
    quint16 receivePort = 0;
    FakeAudioDevices audioDevices;
    ScriptedLTCInputs ltcInputs;
    LTCReceiver ltcReceiver{transport.settings, ltcInputs.factory()};
    OSCLog oscLog;
    OSCReceiver oscReceiver{oscLog, false};
    OSCSender timecodeSender;
    OSCSender statusSender;
    CountdownEngine countdown{transport.settings};
    // "name" or "name(argument)" for each member of the window's other parts called.
    QStringList hookCalls;
    std::unique_ptr<WindowControl> control;
};

}  // namespace orvelo::test
