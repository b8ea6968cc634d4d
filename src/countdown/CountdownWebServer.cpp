/*
 * Runs the countdown listener on a thread of its own and links it to the main thread by two
 * hand-offs. Settings are posted to the server's thread, and its running and error reports are
 * posted back and published here. The countdown state goes through a shared snapshot, refreshed on
 * each engine signal. Shutting down ends the thread and destroys the listener there.
 */
#include "countdown/CountdownWebServer.h"

#include "core/OwnThread.h"
#include "core/ThreadHandOff.h"
#include "countdown/CountdownEngine.h"
#include "countdown/CountdownLocalAddresses.h"
#include "countdown/CountdownStateSnapshot.h"
#include "countdown/CountdownWebListener.h"

#include <QCoreApplication>
#include <QThread>

namespace orvelo {

namespace {
// Linux names a thread with at most 15 characters.
constexpr auto kServerThreadName = "orvelo.cd.web";
}  // namespace

struct CountdownWebServer::Worker {
    // Made and destroyed on the server's thread: the hand-off first, then the listener.
    struct Parts {
        std::unique_ptr<CountdownWebListener> listener;
        std::unique_ptr<ThreadHandOff> toServer;

        // Posted settings calls hold a raw pointer to the listener, so the hand-off must go while
        // the listener still exists.
        ~Parts() {
            toServer.reset();
            listener.reset();
        }
    };

    // The listener keeps a reference to this, so it is declared before the parts and outlives
    // them.
    CountdownStateSnapshot state;
    ThreadHandOff* toMain = nullptr;
    QThread* thread = nullptr;
    std::unique_ptr<QObject> threadAnchor;
    std::unique_ptr<Parts> parts;
};

CountdownWebServer::CountdownWebServer(CountdownEngine& engine, QObject* parent)
    : CountdownWebServer(engine, CountdownWebLimits{}, parent) {}

CountdownWebServer::CountdownWebServer(CountdownEngine& engine, const CountdownWebLimits& limits, QObject* parent)
    : QObject(parent), worker_(std::make_unique<Worker>()) {
    worker_->toMain = new ThreadHandOff(this);
    // Filled before the thread starts, so the first request already finds a state.
    worker_->state.store(engine.state());
    connect(&engine, &CountdownEngine::stateChanged, this, [this, &engine] { worker_->state.store(engine.state()); });

    CountdownWebListener::Report report = [this, toMain = worker_->toMain](bool running, const QString& error) {
        toMain->post([this, running, error] { publish(running, error); });
    };
    // The lambda borrows limits and report by reference, so it must have run before this
    // constructor returns.
    startOwnThread(worker_->thread, worker_->threadAnchor, kServerThreadName, [this, &limits, &report] {
        auto parts = std::make_unique<Worker::Parts>();
        parts->listener = std::make_unique<CountdownWebListener>(limits, worker_->state, std::move(report));
        parts->toServer = std::make_unique<ThreadHandOff>();
        worker_->parts = std::move(parts);
    });
    // The thread has to end while the application's event machinery still runs; the destructor may
    // come later than that.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &CountdownWebServer::shutDown);
}

CountdownWebServer::~CountdownWebServer() { shutDown(); }

void CountdownWebServer::shutDown() {
    // The parts are gone after the first shutdown, so the destructor's call after aboutToQuit does
    // nothing.
    if (!worker_->parts) return;
    endOwnThread(worker_->thread, worker_->threadAnchor, *worker_->parts->toServer, [this] { worker_->parts.reset(); });
}

void CountdownWebServer::setEnabled(bool enabled, quint16 port, const QString& interfaceIP) {
    if (!worker_->parts) return;
    worker_->parts->toServer->post([listener = worker_->parts->listener.get(), enabled, port, interfaceIP] {
        listener->setEnabled(enabled, port, interfaceIP);
    });
}

QStringList CountdownWebServer::localIPAddresses() { return countdownPageAddresses(); }

void CountdownWebServer::publish(bool running, const QString& error) {
    // Compared before the assignments and signalled after them, so slots read the new pair and a
    // repeated report stays silent.
    const bool changed = running_ != running || lastError_ != error;
    running_ = running;
    lastError_ = error;
    if (changed) emit statusChanged();
}

}  // namespace orvelo
