#pragma once

// Keeps the display and the system awake through the desktop's D-Bus services: the
// freedesktop screensaver on the session bus and logind's idle-sleep lock on the system
// bus. A bus or service that is missing is logged once and otherwise ignored: playout
// goes on, the machine may only dim or sleep.

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <optional>

class QDBusPendingCallWatcher;

namespace orvelo {

class SleepInhibitor : public QObject {
    Q_OBJECT
public:
    SleepInhibitor(QDBusConnection sessionBus, QDBusConnection systemBus, QObject* parent = nullptr);
    ~SleepInhibitor() override;

    // Asks both services to hold off sleep; their answers arrive later.
    void hold(const QString& reason);
    // Lets both go, also answers that are still on their way.
    void release();
    bool isHeld() const { return held_; }

private:
    void screensaverAnswered(QDBusPendingCallWatcher* watcher, quint64 generation);
    void sleepLockAnswered(QDBusPendingCallWatcher* watcher, quint64 generation);
    void releaseScreensaverCookie(quint32 cookie);
    void logOnce(bool& alreadyLogged, const QString& message);

    QDBusConnection sessionBus_;
    QDBusConnection systemBus_;
    bool held_ = false;
    quint64 generation_ = 0;
    std::optional<quint32> screensaverCookie_;
    // logind keeps the lock while this descriptor stays open.
    QDBusUnixFileDescriptor sleepLock_;
    bool loggedNoSessionBus_ = false;
    bool loggedNoSystemBus_ = false;
    bool loggedScreensaverFailure_ = false;
    bool loggedSleepLockFailure_ = false;
};

}  // namespace orvelo
