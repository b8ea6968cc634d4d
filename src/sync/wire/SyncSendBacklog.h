#pragma once

// The frames a connection has handed to its socket whose bytes have not all left the
// socket's buffer yet, told apart by where each one ends in the stream of bytes written.

#include <QtGlobal>

#include <deque>

namespace orvelo {

class SyncSendBacklog {
public:
    // Bytes handed to the socket: one frame, or bytes that are no frame (the nonce).
    void frameQueued(qint64 bytes);
    void otherBytesQueued(qint64 bytes) { queuedBytes_ += bytes; }
    // The socket wrote this many more bytes.
    void bytesWritten(qint64 bytes);

    int framesOutstanding() const { return static_cast<int>(frameEnds_.size()); }

private:
    qint64 queuedBytes_ = 0;
    qint64 writtenBytes_ = 0;
    std::deque<qint64> frameEnds_;  // stream offsets just past each outstanding frame
};

}  // namespace orvelo
