#pragma once

#include "remote/osc/OSCCommand.h"

#include <QString>

#include <cstddef>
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

    // The memory it holds while it waits, its texts included.
    std::size_t heldBytes() const;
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
    // One datagram's deliveries.
    struct Batch {
        std::vector<OSCDelivery> deliveries;
        std::size_t bytes;
    };
    struct Mail {
        std::vector<Batch> batches;
        std::vector<StatusReport> reports;
    };

    // Commands and log records waiting for the main thread, and the memory they hold; a
    // datagram past either bound is dropped and counted, so that a flood cannot fill memory
    // while the main thread is busy. The first datagram is taken whatever its size.
    static constexpr int kMaxPendingDeliveries = 4096;
    static constexpr std::size_t kMaxPendingBytes = 8 * 1024 * 1024;

    // Main thread.
    void setPrefix(const QString& prefix);
    // Replaces any request the worker has not taken yet: only the newest binding matters.
    void requestBinding(BindingRequest request);
    Mail takeMail();
    // After the main thread handled a batch: the datagrams dropped in the burst that has just
    // ended, or 0 while deliveries are still waiting.
    std::uint64_t delivered(const Batch& batch);

    // Worker thread.
    QString prefix() const;
    std::optional<BindingRequest> takeBindingRequest();
    // Each returns true when the main thread needs waking (nothing was waiting before).
    // Posts the batch when there is room for it; otherwise drops it and counts the datagram.
    bool post(Batch batch);
    bool report(StatusReport report);

private:
    bool mailWaiting() const { return !mail_.batches.empty() || !mail_.reports.empty(); }

    mutable std::mutex mutex_;
    QString prefix_ = QStringLiteral("orvelo");
    std::optional<BindingRequest> request_;
    Mail mail_;
    // Posted and not yet handled by the main thread: still in `mail_` or being delivered.
    int pendingDeliveries_ = 0;
    std::size_t pendingBytes_ = 0;
    std::uint64_t droppedDatagrams_ = 0;
};
