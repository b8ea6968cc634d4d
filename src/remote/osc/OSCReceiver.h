#pragma once

#include "remote/osc/OSCCommand.h"
#include "remote/osc/OSCCommandOutcome.h"
#include "remote/osc/OSCReceiverMailbox.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <cstdint>
#include <functional>

class OSCLog;
class OSCReceiverWorker;

// The one UDP listener through which the show is driven by OSC. It binds a port on every
// interface, on a worker thread named "brennascope.osc.receiver", decodes each datagram
// there, and hands the datagram's commands and log records to the main thread through a
// bounded mailbox. Its status and `onCommand` belong to the main thread.
class OSCReceiver : public QObject {
    Q_OBJECT
public:
    // Carries the command out and says whether it was taken; the log records a refusal.
    using CommandHandler = std::function<OSCCommandOutcome(const OSCCommand&)>;

    // Commands and log records that may wait for the main thread, and the memory they may
    // hold; see OSCReceiverMailbox.
    static constexpr int kMaxPendingDeliveries = OSCReceiverMailbox::kMaxPendingDeliveries;
    static constexpr std::size_t kMaxPendingBytes = OSCReceiverMailbox::kMaxPendingBytes;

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
    // While the log captures, a message's entry follows its command, with the outcome.
    void setOnCommand(CommandHandler handler) { onCommand_ = std::move(handler); }

signals:
    void statusChanged();

private:
    // Woken by the worker: applies its status reports and hands on its deliveries.
    Q_INVOKABLE void takeMail();
    void stopInternal();
    void requestBinding(bool listen, quint16 port);
    void setStatus(const QString& status, bool listening);
    void deliver(const OSCReceiverMailbox::Batch& batch);
    void reportDropped(std::uint64_t dropped);
    void writeDropReport();

    OSCLog& log_;
    const bool forced_;
    QString statusText_ = QStringLiteral("Off");
    bool isListening_ = false;
    QString boundKey_;
    CommandHandler onCommand_;
    // Identifies the current binding; reports of an earlier one are stale.
    std::uint64_t generation_ = 0;

    static constexpr qint64 kDropReportIntervalMs = 1000;
    std::uint64_t droppedUnreported_ = 0;
    QElapsedTimer lastDropReport_;
    QTimer dropReport_;

    OSCReceiverMailbox mailbox_;
    QThread thread_;
    OSCReceiverWorker* worker_;
};
