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

bool OSCReceiverMailbox::admit(int count) {
    int pending = pending_.load();
    do {
        if (pending > 0 && pending + count > kMaxPendingDeliveries) {
            droppedDatagrams_.fetch_add(1);
            return false;
        }
    } while (!pending_.compare_exchange_weak(pending, pending + count));
    return true;
}

std::uint64_t OSCReceiverMailbox::delivered(int count) {
    if (pending_.fetch_sub(count) != count) {
        return 0;
    }
    return droppedDatagrams_.exchange(0);
}

bool OSCReceiverMailbox::post(std::vector<OSCDelivery> deliveries) {
    std::lock_guard lock(mutex_);
    const bool wake = !mailWaiting();
    mail_.batches.push_back(std::move(deliveries));
    return wake;
}

bool OSCReceiverMailbox::report(StatusReport report) {
    std::lock_guard lock(mutex_);
    const bool wake = !mailWaiting();
    mail_.reports.push_back(std::move(report));
    return wake;
}
