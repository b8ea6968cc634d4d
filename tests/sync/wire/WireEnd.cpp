/*
 * Keeps a wire and its socket on a thread of their own while the test's thread drives them. Calls
 * go through onLinkThread(), which posts the work to LinkHome and blocks until it has run. What
 * the wire reports comes back through keep(), which stores it under a mutex, wakes waiting readers
 * and then calls the hook. Because the caller blocks, onLinkThread() must not be used on the link
 * thread itself, such as from a hook: it would wait for itself.
 */
#include "WireEnd.h"

#include "Patience.h"
#include "TestMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

namespace orvelo::test {

void WireEnd::Link::dropWire() {
    delete wire;
    wire = nullptr;
}

// Taking the lock once orders this after the link thread's last use of the queue.
WireEnd::LinkHome::~LinkHome() { const std::lock_guard lock(mutex_); }

void WireEnd::LinkHome::post(std::function<void()> work) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
}

bool WireEnd::LinkHome::event(QEvent* event) {
    for (;;) {
        std::function<void()> work;
        {
            const std::lock_guard lock(mutex_);
            if (queue_.empty()) break;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // Run with the lock released, so that other work can be posted meanwhile. The loop drains
        // the queue, so a later wake-up event may find it empty.
        work();
    }
    return QObject::event(event);
}

WireEnd::WireEnd(qintptr descriptor, QByteArray secret) : home_(std::make_unique<LinkHome>()) {
    thread_.setObjectName(QStringLiteral("test link"));
    home_->moveToThread(&thread_);
    thread_.start();
    onLinkThread([this, descriptor, secret = std::move(secret)](Link& link) {
        link.socket = new QTcpSocket;
        link.socket->setSocketDescriptor(descriptor);
        link.wire = new SyncWire(link.socket, secret);
        link.wire->setOnMessage([this](const SyncMessage& message, bool authenticated) {
            const std::optional<qint64> marker = markerOf(message);
            QString event = marker ? QStringLiteral("message %1").arg(*marker) : QString::fromUtf8(caseName(message));
            keep(authenticated ? event + QStringLiteral(" authenticated") : event);
        });
        link.wire->setOnClosed([this](const QString& reason) { keep(QStringLiteral("closed: ") + reason); });
    });
}

WireEnd::~WireEnd() {
    onLinkThread([this, testThread = QThread::currentThread()](Link& link) {
        link.dropWire();
        delete link.socket;
        link.socket = nullptr;
        // An object can only be moved away by the thread it lives on, so this has to happen here,
        // before the thread ends.
        home_->moveToThread(testThread);  // so that it is deleted where it lives
    });
    thread_.quit();
    thread_.wait();
}

void WireEnd::start() {
    onLinkThread([](Link& link) { link.wire->start(); });
}

void WireEnd::send(const SyncMessage& message) {
    onLinkThread([&message](Link& link) {
        if (link.wire) link.wire->send(message);
    });
}

void WireEnd::setSecret(QByteArray secret) {
    onLinkThread([&secret](Link& link) { link.wire->setSecret(secret); });
}

void WireEnd::setHook(Hook hook) {
    onLinkThread([this, &hook](Link&) { hook_ = std::move(hook); });
}

void WireEnd::onLinkThread(const std::function<void(Link&)>& work) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    home_->post([&] {
        work(link_);
        // Notifying under the lock keeps the waiter from returning, and so destroying the mutex
        // and condition on its stack, before notify_all() is done.
        const std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    });
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done; });
}

QStringList WireEnd::events() const {
    const std::lock_guard lock(mutex_);
    return events_;
}

QStringList WireEnd::waitForEvents(int count) const {
    std::unique_lock lock(mutex_);
    // On a timeout the shorter list is returned, so the caller's comparison fails instead of
    // hanging.
    changed_.wait_for(lock, kPatience, [&] { return events_.size() >= count; });
    return events_;
}

void WireEnd::waitUntilPeerGone() {
    const QDeadlineTimer deadline(kPatience);
    bool gone = false;
    while (!gone && !deadline.hasExpired()) {
        // Qt takes the socket down right after telling the wire of the end of the stream.
        onLinkThread([&gone](Link& link) { gone = link.socket->state() == QAbstractSocket::UnconnectedState; });
        if (!gone) QThread::msleep(2);
    }
}

void WireEnd::keep(const QString& event) {
    {
        const std::lock_guard lock(mutex_);
        events_.append(event);
    }
    changed_.notify_all();
    // Called after the lock is released, since a hook reading events() would otherwise deadlock.
    if (hook_) {
        hook_(link_, event);
    }
}

}  // namespace orvelo::test
