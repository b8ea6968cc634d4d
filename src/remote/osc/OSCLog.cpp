/*
 * Keeps a bounded list of received messages: each record escapes and shortens its texts, appends
 * one row, drops the oldest rows beyond the limit and signals the change.
 */
#include "remote/osc/OSCLog.h"

#include "remote/osc/OSCLogText.h"

OSCLog& OSCLog::shared() {
    // Never deleted, so no destructor runs for it at exit.
    static OSCLog* log = new OSCLog;
    return *log;
}

void OSCLog::clear() {
    entries_.clear();
    emit entriesChanged();
}

void OSCLog::setCapturing(bool capturing) {
    // The exchange returns the old state, so setting the same one again emits nothing.
    if (capturing_.exchange(capturing, std::memory_order_relaxed) != capturing) {
        emit capturingChanged(capturing);
    }
}

void OSCLog::record(const QString& source, const QString& address, const QString& args, bool matched,
                    const QString& refusal) {
    entries_.push_back({QUuid::createUuid(), QDateTime::currentDateTime(), oscLogText(source, kMaxFieldLength),
                        oscLogText(address, kMaxFieldLength), oscLogText(args, kMaxFieldLength), matched,
                        oscLogText(refusal, kMaxFieldLength)});
    while (entries_.size() > kMaxEntries) {
        entries_.pop_front();
    }
    emit entriesChanged();
}
