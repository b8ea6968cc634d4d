#include "sync/SyncClockLink.h"

#include "core/ThreadHandOff.h"
#include "sync/SyncClock.h"
#include "sync/SyncEngine.h"
#include "sync/crypto/HexText.h"

#include <atomic>
#include <memory>

namespace orvelo {
namespace {

// The current pairing's secret as bytes; empty when there is no pairing or its text is not hex.
QByteArray linkSecretOf(const SyncEngine& engine) {
    if (!engine.pairing()) return {};
    return bytesFromHexString(engine.pairing()->secretHex).value_or(QByteArray());
}

std::optional<QHostAddress> interfaceAddress(const QString& name) {
    for (const SyncEngine::Interface& interface : SyncEngine::availableInterfaces()) {
        if (interface.name == name) return QHostAddress(interface.ip);
    }
    return std::nullopt;
}

}  // namespace

void connectClockToLink(SyncClock& clock, SyncEngine& engine) {
    clock.setLinkSecret(linkSecretOf(engine));
    QObject::connect(&engine, &SyncEngine::pairingChanged, &clock,
                     [&clock, &engine] { clock.setLinkSecret(linkSecretOf(engine)); });

    // The link reads health on its own thread: a copy it can read there.
    auto healthy = std::make_shared<std::atomic<bool>>(clock.healthy());
    QObject::connect(&clock, &SyncClock::changed, &clock, [&clock, healthy] { healthy->store(clock.healthy()); });
    engine.providers().setClockPort([&clock] { return clock.boundPort(); });
    engine.providers().setClockHealthy([healthy] { return healthy->load(); });

    // The engine's entry points belong to the main thread: the clock's thread hops there.
    auto* toMain = new ThreadHandOff(&clock);
    clock.setServices(SyncClock::Services{
        [toMain, &engine] { toMain->post([&engine] { engine.reannounceHello(); }); },
        &interfaceAddress,
    });
}

}  // namespace orvelo
