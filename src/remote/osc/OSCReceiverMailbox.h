#pragma once

#include "remote/osc/OSCCommand.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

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

// Everything the OSC receiver's main thread and its worker thread hand each other, under
// one lock: the binding the main thread asks for, the prefix, and the worker's deliveries
// and status reports. Each side wakes the other with an argument-free queued call and then
// takes what is here, so that the data itself crosses threads only through this lock.
class OSCReceiverMailbox {
public:
    struct BindingRequest {
        bool listen;  // false: close the socket
        quint16 port;
        std::uint64_t generation;
    };
    struct StatusReport {
        std::uint64_t generation;
        QString status;
        bool listening;
    };
    struct Mail {
        std::vector<std::vector<OSCDelivery>> batches;
        std::vector<StatusReport> reports;
    };

    // Commands and log records waiting for the main thread; datagrams past it are dropped
    // and counted, so that a flood cannot fill memory while the main thread is busy.
    static constexpr int kMaxPendingDeliveries = 4096;

    // Main thread.
    void setPrefix(const QString& prefix);
    // Replaces any request the worker has not taken yet: only the newest binding matters.
    void requestBinding(BindingRequest request);
    Mail takeMail();
    // After the main thread handled `count` deliveries: the datagrams dropped in the burst
    // that has just ended, or 0 while deliveries are still waiting.
    std::uint64_t delivered(int count);

    // Worker thread.
    QString prefix() const;
    std::optional<BindingRequest> takeBindingRequest();
    // Takes `count` deliveries in flight when there is room; otherwise counts a dropped datagram.
    bool admit(int count);
    // Each returns true when the main thread needs waking (nothing was waiting before).
    bool post(std::vector<OSCDelivery> deliveries);
    bool report(StatusReport report);

private:
    bool mailWaiting() const { return !mail_.batches.empty() || !mail_.reports.empty(); }

    mutable std::mutex mutex_;
    QString prefix_ = QStringLiteral("orvelo");
    std::optional<BindingRequest> request_;
    Mail mail_;
    std::atomic<int> pending_{0};
    std::atomic<std::uint64_t> droppedDatagrams_{0};
};
