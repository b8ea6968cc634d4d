// What the control link's frames cost each end's link thread: a 2 MB project push sealed and
// opened whole, and the steady stream of small heartbeats.
#include "sync/crypto/SyncCrypto.h"
#include "sync/model/SyncMessageCodec.h"
#include "sync/wire/SyncFrame.h"
#include "sync/wire/SyncFrameReader.h"

#include <benchmark/benchmark.h>

namespace {

using namespace orvelo;

const QByteArray kKey(SyncCrypto::kKeyBytes, '\x21');

SyncMessage projectPush() {
    SyncMessage::ProjectPush push;
    push.rev = 42;
    push.projectName = QStringLiteral("Evening show");
    // A project document of 2 MB: many rows of plain text.
    QByteArray rows;
    while (rows.size() < 2 * 1024 * 1024) {
        rows += "{\"name\":\"clip.mov\",\"path\":\"/shows/evening/media/clip.mov\",\"in\":0,\"out\":1500},";
    }
    rows.chop(1);
    push.json = "{\"rows\":[" + rows + "]}";
    return SyncMessage{push};
}

SyncMessage heartbeat() {
    SyncMessage::Heartbeat beat;
    beat.role = SyncRole::primary;
    beat.outputKind = QStringLiteral("bmd");
    beat.projRev = 42;
    beat.isPlaying = true;
    beat.genlock = QStringLiteral("locked");
    return SyncMessage{beat};
}

// Encode, seal and lay out the frame, as the sender does.
QByteArray sealedFrameOf(const SyncMessage& message, quint64 seq) {
    return SyncFrame::sealed(kKey, seq, encodeSyncMessage(message).value()).bytes();
}

// Read the frame, open and decode it, as the receiver does.
void openAndDecode(SyncFrameReader& reader, QByteArrayView bytes) {
    reader.append(bytes);
    SyncFrameReader::Item item = reader.next(SyncFrame::kLargestLength);
    const SyncFrame& frame = std::get<SyncFrame>(item);
    benchmark::DoNotOptimize(decodeSyncMessage(frame.opened(kKey).value()));
}

SyncFrameReader readerPastTheNonce() {
    SyncFrameReader reader;
    reader.append(QByteArray(SyncCrypto::kNonceBytes, '\x01'));
    reader.next(SyncFrame::kLargestLength);
    return reader;
}

void BM_ProjectPushEncodeAndSeal(benchmark::State& state) {
    const SyncMessage push = projectPush();
    quint64 seq = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray frame = sealedFrameOf(push, ++seq);
        bytes += frame.size();
        benchmark::DoNotOptimize(frame.constData());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ProjectPushEncodeAndSeal)->Unit(benchmark::kMillisecond);

void BM_ProjectPushOpenAndDecode(benchmark::State& state) {
    const QByteArray frame = sealedFrameOf(projectPush(), 1);
    SyncFrameReader reader = readerPastTheNonce();
    for (auto _ : state) {
        openAndDecode(reader, frame);
    }
    state.SetBytesProcessed(state.iterations() * frame.size());
}
BENCHMARK(BM_ProjectPushOpenAndDecode)->Unit(benchmark::kMillisecond);

// One heartbeat through both ends: encode and seal, then read, open and decode.
void BM_HeartbeatThroughSealAndOpen(benchmark::State& state) {
    const SyncMessage beat = heartbeat();
    SyncFrameReader reader = readerPastTheNonce();
    quint64 seq = 0;
    for (auto _ : state) {
        openAndDecode(reader, sealedFrameOf(beat, ++seq));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeartbeatThroughSealAndOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
