#include "app/SystemWakeWatch.h"

#include "log/Log.h"

namespace orvelo {

SystemWakeWatch::SystemWakeWatch(QDBusConnection systemBus, std::function<void()> onWake, QObject* parent)
    : QObject(parent), onWake_(std::move(onWake)) {
    // Naming the service makes the bus deliver, and Qt accept, the signal only from the
    // name's current owner.
    const bool watching =
        systemBus.isConnected() &&
        systemBus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                          QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                          SLOT(prepareForSleep(bool)));
    if (!watching)
        log::warning("SYNC-CLOCK", "no system D-Bus: a wake from sleep is noticed only from the clocks' gap");
}

void SystemWakeWatch::prepareForSleep(bool goingToSleep) {
    if (!goingToSleep && onWake_) onWake_();
}

}  // namespace orvelo
