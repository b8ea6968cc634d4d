/*
 * Asks the session bus's screensaver and the system bus's logind to hold off blanking and sleep,
 * without waiting for either. hold() sends both requests; the replies arrive later in
 * screensaverAnswered() and sleepLockAnswered(), which store the cookie and the descriptor that
 * release() gives back. held_ and generation_ join the two halves: a reply is kept only while the
 * hold that asked for it is still current. The two buses are handled independently, so one that is
 * missing does not stop the request to the other.
 */
#include "app/SleepInhibitor.h"

#include "log/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace orvelo {
namespace {

const QString kScreensaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreensaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kApplicationName = QStringLiteral("ORVELO");

}  // namespace

SleepInhibitor::SleepInhibitor(QDBusConnection sessionBus, QDBusConnection systemBus, QObject* parent)
    : QObject(parent), sessionBus_(std::move(sessionBus)), systemBus_(std::move(systemBus)) {}

SleepInhibitor::~SleepInhibitor() { release(); }

void SleepInhibitor::hold(const QString& reason) {
    // Holds are not counted: a second hold() changes nothing, its reason is dropped, and one
    // release() ends the hold.
    if (held_) return;
    held_ = true;
    // With held_ alone, a late reply could pass for the answer to a newer hold. Starting from 0,
    // hold() takes 1, release() moves to 2 and the next hold() takes 3, so a reply carrying 1 is
    // stale although held_ is true again.
    const quint64 generation = ++generation_;

    if (sessionBus_.isConnected()) {
        QDBusMessage inhibit = QDBusMessage::createMethodCall(kScreensaverService, kScreensaverPath,
                                                              kScreensaverService, QStringLiteral("Inhibit"));
        inhibit << kApplicationName << reason;
        auto* watcher = new QDBusPendingCallWatcher(sessionBus_.asyncCall(inhibit), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, generation](QDBusPendingCallWatcher* call) { screensaverAnswered(call, generation); });
    } else {
        logOnce(loggedNoSessionBus_,
                QStringLiteral("no session D-Bus: the screensaver cannot be held off, the display may blank"));
    }

    if (systemBus_.isConnected()) {
        QDBusMessage inhibit =
            QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager, QStringLiteral("Inhibit"));
        // One lock covers both suspend and idle, and "block" asks logind to prevent them rather
        // than merely delay them.
        inhibit << QStringLiteral("sleep:idle") << kApplicationName << reason << QStringLiteral("block");
        auto* watcher = new QDBusPendingCallWatcher(systemBus_.asyncCall(inhibit), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, generation](QDBusPendingCallWatcher* call) { sleepLockAnswered(call, generation); });
    } else {
        logOnce(loggedNoSystemBus_, QStringLiteral("no system D-Bus: idle system sleep cannot be held off"));
    }
}

void SleepInhibitor::release() {
    if (!held_) return;
    held_ = false;
    ++generation_;
    // Empty while the reply is still pending; screensaverAnswered() then returns the cookie
    // itself. The exchange clears the member, so the same cookie is not sent twice.
    if (screensaverCookie_) releaseScreensaverCookie(*std::exchange(screensaverCookie_, std::nullopt));
    // Replacing the descriptor drops this object's copy, and closing the last copy ends the lock;
    // logind needs no message.
    sleepLock_ = QDBusUnixFileDescriptor();
}

void SleepInhibitor::screensaverAnswered(QDBusPendingCallWatcher* watcher, quint64 generation) {
    watcher->deleteLater();
    const QDBusPendingReply<quint32> reply = *watcher;
    if (reply.isError()) {
        logOnce(loggedScreensaverFailure_,
                QStringLiteral("the screensaver did not accept the inhibit request: ") + reply.error().message());
        // held_ stays true after a refusal, so isHeld() tells what was asked, not what was
        // granted. Nothing is retried until release() and another hold().
        return;
    }
    // Released (or released and held again) while the answer was on its way.
    if (!held_ || generation != generation_) {
        // Unlike a descriptor, a cookie is just a number: dropping it would leave the screensaver
        // inhibited.
        releaseScreensaverCookie(reply.value());
        return;
    }
    screensaverCookie_ = reply.value();
}

void SleepInhibitor::sleepLockAnswered(QDBusPendingCallWatcher* watcher, quint64 generation) {
    watcher->deleteLater();
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
    if (reply.isError()) {
        logOnce(loggedSleepLockFailure_,
                QStringLiteral("logind did not accept the idle-sleep lock: ") + reply.error().message());
        return;
    }
    // A stale lock closes as the reply goes out of scope.
    if (held_ && generation == generation_) sleepLock_ = reply.value();
}

void SleepInhibitor::releaseScreensaverCookie(quint32 cookie) {
    QDBusMessage uninhibit = QDBusMessage::createMethodCall(kScreensaverService, kScreensaverPath, kScreensaverService,
                                                            QStringLiteral("UnInhibit"));
    uninhibit << cookie;
    // The reply is not watched, so a refusal goes unnoticed.
    sessionBus_.asyncCall(uninhibit);
}

void SleepInhibitor::logOnce(bool& alreadyLogged, const QString& message) {
    if (alreadyLogged) return;
    alreadyLogged = true;
    log::line("POWER", message.toStdString());
}

}  // namespace orvelo
