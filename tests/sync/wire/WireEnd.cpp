#include "WireEnd.h"

#include "Patience.h"
#include "TestMessages.h"

#include <QDeadlineTimer>
#include <QMetaObject>

namespace orvelo::test {

void WireEnd::Link::dropWire() {
    delete wire;
    wire = nullptr;
}

WireEnd::WireEnd(qintptr descriptor, QByteArray secret) : home_(std::make_unique<QObject>()) {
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
    QMetaObject::invokeMethod(
        home_.get(), [this, &work] { work(link_); }, Qt::BlockingQueuedConnection);
}

QStringList WireEnd::events() const {
    const std::lock_guard lock(mutex_);
    return events_;
}

QStringList WireEnd::waitForEvents(int count) const {
    std::unique_lock lock(mutex_);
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
    if (hook_) {
        hook_(link_, event);
    }
}

}  // namespace orvelo::test
