/*
 * The mailbox functions hold the one mutex just long enough to copy, swap or count, so neither
 * thread waits while the other decodes datagrams or carries out commands. The two take functions
 * swap an empty value in, which hands each request and each piece of mail over once. Posting
 * raises the pending totals and `delivered` lowers them, so an accepted batch must come back
 * through `delivered` with its deliveries and bytes unchanged, or the room it took is never freed.
 */
#include "remote/osc/OSCReceiverMailbox.h"

void OSCReceiverMailbox::setPrefix(const QString& prefix) {
    std::lock_guard lock(mutex_);
    prefix_ = prefix;
}

QString OSCReceiverMailbox::prefix() const {
    std::lock_guard lock(mutex_);
    return prefix_;
}

void OSCReceiverMailbox::requestBinding(BindingRequest request) {
    std::lock_guard lock(mutex_);
    request_ = request;
}

std::optional<OSCReceiverMailbox::BindingRequest> OSCReceiverMailbox::takeBindingRequest() {
    std::lock_guard lock(mutex_);
    return std::exchange(request_, std::nullopt);
}

OSCReceiverMailbox::Mail OSCReceiverMailbox::takeMail() {
    std::lock_guard lock(mutex_);
    return std::exchange(mail_, Mail{});
}

std::size_t OSCDelivery::heldBytes() const {
    qsizetype characters = command ? command->text().size() : 0;
    if (record) characters += record->source.size() + record->address.size() + record->args.size();
    return sizeof(OSCDelivery) + static_cast<std::size_t>(characters) * sizeof(QChar);
}

bool OSCReceiverMailbox::post(Batch batch) {
    std::lock_guard lock(mutex_);
    const int count = static_cast<int>(batch.deliveries.size());
    // With 4000 deliveries pending, a datagram of 96 still fits (4096) and one of 97 is dropped
    // whole. Without the first test, a datagram larger than a bound could never get through, even
    // with nothing waiting.
    if (pendingDeliveries_ > 0 &&
        (pendingDeliveries_ + count > kMaxPendingDeliveries || pendingBytes_ + batch.bytes > kMaxPendingBytes)) {
        ++droppedDatagrams_;
        return false;
    }
    pendingDeliveries_ += count;
    pendingBytes_ += batch.bytes;
    // Must be read before the push: afterwards mail is always waiting, and the main thread would
    // never be woken.
    const bool wake = !mailWaiting();
    mail_.batches.push_back(std::move(batch));
    return wake;
}

std::uint64_t OSCReceiverMailbox::delivered(const Batch& batch) {
    std::lock_guard lock(mutex_);
    pendingDeliveries_ -= static_cast<int>(batch.deliveries.size());
    pendingBytes_ -= batch.bytes;
    // Batches already taken but not yet handled still count here, so the drops are handed out once
    // per burst.
    if (pendingDeliveries_ != 0) {
        return 0;
    }
    return std::exchange(droppedDatagrams_, 0);
}

bool OSCReceiverMailbox::report(StatusReport report) {
    std::lock_guard lock(mutex_);
    const bool wake = !mailWaiting();
    mail_.reports.push_back(std::move(report));
    return wake;
}
