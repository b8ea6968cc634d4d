/*
 * Keeps two running totals, bytes queued and bytes written, and drops a frame once the written
 * total reaches its end.
 */
#include "sync/wire/SyncSendBacklog.h"

namespace orvelo {

void SyncSendBacklog::frameQueued(qint64 bytes) {
    queuedBytes_ += bytes;
    frameEnds_.push_back(queuedBytes_);
}

void SyncSendBacklog::bytesWritten(qint64 bytes) {
    writtenBytes_ += bytes;
    while (!frameEnds_.empty() && frameEnds_.front() <= writtenBytes_) {
        frameEnds_.pop_front();
    }
}

}  // namespace orvelo
