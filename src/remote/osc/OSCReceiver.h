#pragma once

#include "remote/osc/OSCCommand.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class OSCLog;
class OSCReceiverWorker;

// What one received message leaves for the main thread: its log record while the log
// captures, and its command when it matched.
struct OSCDelivery {
    struct Record {
        QString source;
        QString address;
        QString args;
        bool matched;
    };
    std::optional<Record> record;
    std::optional<OSCCommand> command;
};

// The one UDP listener through which the show is driven by OSC. It binds a port on every
// interface, on a worker thread named "brennascope.osc.receiver", decodes each datagram
// there, and hands the datagram's commands and log records to the main thread in one hop.
// Its status and `onCommand` belong to the main thread.
class OSCReceiver : public QObject {
    Q_OBJECT
public:
    using CommandHandler = std::function<void(const OSCCommand&)>;

    // Commands and log records waiting for the main thread; datagrams past it are dropped
    // and counted, so that a flood cannot fill memory while the main thread is busy.
    static constexpr int kMaxPendingDeliveries = 4096;

    static OSCReceiver& shared();
    // True when the environment holds BRENNASCOPE_OSCRX (any value): the receiver then
    // listens even when its setting is off. Read once.
    static bool forcedOn();

    explicit OSCReceiver(OSCLog& log, bool forced = forcedOn(), QObject* parent = nullptr);
    ~OSCReceiver() override;

    // Stores the prefix at once; rebinds only when the effective enabled state or the port
    // changed since the last binding.
    void configure(bool enabled, quint16 port, const QString& prefix);
    // The termination stop: no listener, "Off", and the next configuration binds afresh.
    void stop();

    const QString& statusText() const { return statusText_; }
    bool isListening() const { return isListening_; }
    // "true|8017": the effective enabled state and port of the last binding.
    const QString& boundKey() const { return boundKey_; }
    // Receives every matched command on the main thread; commands with no handler are dropped.
    void setOnCommand(CommandHandler handler) { onCommand_ = std::move(handler); }

signals:
    void statusChanged();

private:
    friend class OSCReceiverWorker;

    // Worker thread side.
    QString prefix() const;
    bool capturing() const;
    // Takes `count` deliveries in flight when there is room; otherwise counts a dropped datagram.
    bool admit(int count);
    void post(std::vector<OSCDelivery> deliveries);
    void report(std::uint64_t generation, const QString& status, bool listening);

    // Main thread side.
    void stopInternal();
    void setStatus(const QString& status, bool listening);
    void deliver(const std::vector<OSCDelivery>& deliveries);

    OSCLog& log_;
    const bool forced_;
    QString statusText_ = QStringLiteral("Off");
    bool isListening_ = false;
    QString boundKey_;
    CommandHandler onCommand_;
    // Identifies the current binding; reports of an earlier one are stale.
    std::uint64_t generation_ = 0;

    mutable QMutex prefixMutex_;
    QString prefix_ = QStringLiteral("orvelo");
    std::atomic<int> pending_{0};
    std::atomic<std::uint64_t> droppedDatagrams_{0};

    QThread thread_;
    OSCReceiverWorker* worker_;
};
