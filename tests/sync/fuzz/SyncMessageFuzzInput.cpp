/*
 * Feeds one input body to two decoders in turn, the message reader and the pairing reader. A body
 * that a decoder refuses ends that half early. An accepted one is encoded and decoded again, and
 * the results are compared. The first property that fails aborts the process.
 */
#include "SyncMessageFuzzInput.h"

#include "sync/model/SyncMessageCodec.h"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace orvelo;

// Aborts instead of using assert, so the checks also run in builds that define NDEBUG.
void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "sync message fuzz property broken: %s\n", property);
        std::abort();
    }
}

void exerciseMessage(QByteArrayView body) {
    QString error;
    const std::optional<SyncMessage> message = decodeSyncMessage(body, &error);
    require(message.has_value() == error.isEmpty(), "a refused message says why, an accepted one does not");
    if (!message) return;
    // Whatever is read holds only finite numbers and well-formed text: it can be sent on.
    const std::optional<QByteArray> written = encodeSyncMessage(*message);
    require(written.has_value(), "an accepted message can be written");
    const std::optional<SyncMessage> again = decodeSyncMessage(*written);
    require(again.has_value(), "a written message reads back");
    require(again->payload.index() == message->payload.index(), "a written message keeps its case");
    // Compared with the first written text, not with body, so an input need not be spelled the way
    // the writer spells it.
    require(encodeSyncMessage(*again) == written, "writing what was read back gives the same text");
}

void exercisePairing(QByteArrayView body) {
    const std::optional<SyncPairing> pairing = decodeSyncPairing(body);
    if (!pairing) return;
    const std::optional<QByteArray> written = encodeSyncPairing(*pairing);
    require(written.has_value(), "an accepted pairing can be written");
    // A failed read gives an empty optional, which never equals the filled pairing, so it breaks
    // this property too.
    require(decodeSyncPairing(*written) == pairing, "a pairing survives writing and reading");
}

}  // namespace

void exerciseSyncMessageInput(std::span<const std::byte> body) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(body.data()), qsizetype(body.size()));
    exerciseMessage(bytes);
    exercisePairing(bytes);
}
