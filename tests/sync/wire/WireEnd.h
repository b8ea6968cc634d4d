#pragma once

// One SyncWire on a link thread of its own, over one end of a loopback connection, as the
// link's owner runs it. What the wire reports is kept as readable events, which the test's
// thread waits for.

#include "sync/wire/SyncWire.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace orvelo::test {

class WireEnd {
public:
    // What the owner holds on the link thread; a hook may close the socket or drop the wire.
    struct Link {
        QTcpSocket* socket = nullptr;
        SyncWire* wire = nullptr;
        void dropWire();
    };
    using Hook = std::function<void(Link& link, const QString& event)>;

    WireEnd(qintptr descriptor, QByteArray secret = {});
    ~WireEnd();
    WireEnd(const WireEnd&) = delete;
    WireEnd& operator=(const WireEnd&) = delete;

    void start();
    void send(const SyncMessage& message);
    void setSecret(QByteArray secret);
    // Runs on the link thread right after each event is kept, inside the wire's call.
    void setHook(Hook hook);
    // Runs work on the link thread and returns when it is done.
    void onLinkThread(const std::function<void(Link&)>& work);

    // "message 3", "message 3 authenticated" (a marker message, see TestMessages.h) or
    // another case's name; "closed: <reason>".
    QStringList events() const;
    // The events once there are at least this many, or after the patience ran out.
    QStringList waitForEvents(int count) const;
    // Returns once the socket has seen the peer's end of the stream, and the wire with it.
    void waitUntilPeerGone();

private:
    // Runs the test's work on the link thread. The work passes through a queue under our own
    // lock, which the thread sanitizer sees, and Qt's event only wakes the thread.
    class LinkHome : public QObject {
    public:
        // Deleted once its thread ended, which the sanitizer learns only through our lock.
        ~LinkHome() override;
        void post(std::function<void()> work);
        bool event(QEvent* event) override;

    private:
        std::mutex mutex_;
        std::deque<std::function<void()>> queue_;
    };

    void keep(const QString& event);

    QThread thread_;
    std::unique_ptr<LinkHome> home_;  // lives on thread_
    Link link_;
    Hook hook_;  // link thread only

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    QStringList events_;
};

}  // namespace orvelo::test
