/*
 * Cuts a byte stream into the nonce and the frames after it with a small state machine. `append`
 * collects bytes, and `next` hands out one item per call, so the caller repeats it until
 * `NeedMore` or `Stopped`. `position_` marks how far the buffer is consumed and `stage_` what is
 * awaited. `stop` is final and drops unread bytes, so `next` must be drained before `endOfStream`
 * or `readError`.
 */
#include "sync/wire/SyncFrameReader.h"

#include "sync/crypto/SyncCrypto.h"

#include <QtEndian>

namespace orvelo {

void SyncFrameReader::append(QByteArrayView bytes) {
    if (isStopped() || bytes.isEmpty()) {
        return;
    }
    // Drop what was taken before the buffer grows, so that it holds at most one frame
    // and the piece that follows it.
    if (position_ > 0 && position_ >= buffer_.size() / 2) {
        // Waiting until half is taken means no more bytes are kept than are dropped: of 100 bytes,
        // 50 taken ones are removed, 49 are left for later.
        buffer_.remove(0, position_);
        position_ = 0;
    }
    buffer_.append(bytes);
}

SyncFrameReader::Item SyncFrameReader::next(quint32 largestLength) {
    switch (stage_) {
    case Stage::stopped: return NeedMore{};
    case Stage::nonce:
        if (unread().size() < SyncCrypto::kNonceBytes) {
            return NeedMore{};
        }
        stage_ = Stage::header;
        return PeerNonce{take(SyncCrypto::kNonceBytes)};
    case Stage::header: {
        if (unread().size() < SyncFrame::kLengthFieldBytes) {
            return NeedMore{};
        }
        const quint32 length = qFromBigEndian<quint32>(unread().data());
        // L 24 would be a frame without a body and stops the reader; 25 is the least accepted.
        if (length < SyncFrame::kSmallestLength || length > largestLength) {
            return stop(QStringLiteral("bad frame length %1").arg(length));
        }
        // The length field stays unread in the buffer, since `position_` does not move until the
        // whole frame is there. A later call resumes at the body without checking L again.
        length_ = length;
        stage_ = Stage::body;
        [[fallthrough]];
    }
    case Stage::body: {
        // L leaves out its own 4 bytes: with L 34 the frame is complete at 38 bytes, and its body
        // is the last 10, from offset 28.
        if (unread().size() < SyncFrame::kLengthFieldBytes + qsizetype(length_)) {
            return NeedMore{};
        }
        const QByteArrayView frame = unread().first(SyncFrame::kLengthFieldBytes + qsizetype(length_));
        SyncFrame parsed;
        parsed.seq = qFromBigEndian<quint64>(frame.data() + SyncFrame::kLengthFieldBytes);
        // Tag and body are copied because `frame` is a view into `buffer_`, which a later `append`
        // may move or `stop` release.
        parsed.tag = frame.sliced(SyncFrame::kHeaderBytes, SyncFrame::kTagBytes).toByteArray();
        parsed.body = frame.sliced(SyncFrame::kHeaderBytes + SyncFrame::kTagBytes).toByteArray();
        position_ += frame.size();
        stage_ = Stage::header;
        return parsed;
    }
    }
    return NeedMore{};
}

std::optional<QString> SyncFrameReader::endOfStream() {
    switch (stage_) {
    case Stage::stopped: return std::nullopt;
    // `Stage::body` begins once L has been read and accepted, so a length field cut short still
    // gives "peer closed".
    case Stage::body: return stop(QStringLiteral("peer closed mid-frame")).reason;
    case Stage::nonce:
    case Stage::header: return stop(QStringLiteral("peer closed")).reason;
    }
    return std::nullopt;
}

std::optional<QString> SyncFrameReader::readError(const QString& description) {
    switch (stage_) {
    case Stage::stopped: return std::nullopt;
    case Stage::body: return stop(QStringLiteral("recv body: ") + description).reason;
    case Stage::nonce:
    case Stage::header: return stop(QStringLiteral("recv header: ") + description).reason;
    }
    return std::nullopt;
}

QByteArray SyncFrameReader::take(qsizetype count) {
    // The caller checks the size first: `first` must not be asked for more bytes than are unread.
    QByteArray bytes = unread().first(count).toByteArray();
    position_ += count;
    return bytes;
}

SyncFrameReader::Stopped SyncFrameReader::stop(QString reason) {
    stage_ = Stage::stopped;
    buffer_ = QByteArray();
    position_ = 0;
    return Stopped{std::move(reason)};
}

}  // namespace orvelo
