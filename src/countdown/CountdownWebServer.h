#pragma once

// The countdown as a web page any phone on the network can open: "/" (and "/index.html")
// serves the page, "/state" the current countdown as JSON, which the page polls. The server
// runs on a thread of its own; it answers from a copy of the latest state that the engine's
// signal keeps current, so a request never waits on the main thread. Read-only and
// unauthenticated: it shows clip names to anyone who can reach it.

#include "countdown/CountdownState.h"
#include "countdown/CountdownWebLimits.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvelo {

class CountdownEngine;

class CountdownWebServer final : public QObject {
    Q_OBJECT
public:
    explicit CountdownWebServer(CountdownEngine& engine, QObject* parent = nullptr);
    // With limits of its own for slow, idle and flooding clients (tests shorten them).
    CountdownWebServer(CountdownEngine& engine, const CountdownWebLimits& limits, QObject* parent = nullptr);
    ~CountdownWebServer() override;

    // Main thread; returns at once. Keeps a running server when nothing relevant changed,
    // restarts it on another port or interface ("" for all), stops it when disabled.
    void setEnabled(bool enabled, quint16 port, const QString& interfaceIP);

    // Published, main thread.
    bool isRunning() const { return running_; }
    // Why the server does not run ("Port N is already in use by another app." and the like);
    // empty when it runs or was switched off.
    const QString& lastError() const { return lastError_; }

    // Every up, non-loopback IPv4 address of this machine, in the system's order, no repeats.
    static QStringList localIPAddresses();

signals:
    void statusChanged();

private:
    struct Worker;

    // Ends the server's thread; the application's event machinery must still run.
    void shutDown();
    // Main thread: sets the published values that differ and signals once if any did.
    void publish(bool running, const QString& error);

    bool running_ = false;
    QString lastError_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace orvelo
