#pragma once

// Hears the machine wake from suspend: logind's PrepareForSleep(false) on the system bus,
// taken only from the owner of the name org.freedesktop.login1, so that another client of
// the bus cannot fake a wake. With no system bus, one line says so; the clock channel still
// notices a suspend by itself, from the gap it leaves between its two clocks.

#include <QDBusConnection>
#include <QObject>

#include <functional>

namespace orvelo {

class SystemWakeWatch : public QObject {
    Q_OBJECT
public:
    // onWake runs on this object's thread after each wake.
    SystemWakeWatch(QDBusConnection systemBus, std::function<void()> onWake, QObject* parent = nullptr);

private slots:
    void prepareForSleep(bool goingToSleep);

private:
    std::function<void()> onWake_;
};

}  // namespace orvelo
