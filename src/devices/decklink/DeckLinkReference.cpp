/*
 * Finds one device by walking the iterator, then asks its status object whether the reference is
 * locked and in which mode; each object obtained sits in a DeckLinkRef, so the early returns
 * release it.
 */
#include "devices/decklink/DeckLinkReference.h"

#include "devices/decklink/DeckLinkRef.h"

namespace orvelo::devices::decklink {

namespace {

int64_t persistentIdOf(IDeckLink* device) {
    const auto attributes = queryDeckLinkInterface<IDeckLinkAttributes>(device, IID_IDeckLinkAttributes);
    int64_t id = -1;
    // An ID of -1 never matches, since readDeckLinkReference compares IDs only when the one asked
    // for is not negative.
    if (!attributes || attributes->GetInt(BMDDeckLinkPersistentID, &id) != S_OK) id = -1;
    return id;
}

std::optional<DeckLinkReferenceState> referenceOf(IDeckLink* device) {
    const auto status = queryDeckLinkInterface<IDeckLinkStatus>(device, IID_IDeckLinkStatus);
    if (!status) return std::nullopt;
    bool locked = false;
    if (status->GetFlag(bmdDeckLinkStatusReferenceSignalLocked, &locked) != S_OK) return std::nullopt;
    DeckLinkReferenceState state{.locked = locked};
    int64_t mode = 0;
    // A failed mode read leaves displayMode at 0 and still reports the lock.
    if (locked && status->GetInt(bmdDeckLinkStatusReferenceSignalMode, &mode) == S_OK)
        state.displayMode = uint32_t(mode);
    return state;
}

}  // namespace

std::optional<DeckLinkReferenceState> readDeckLinkReference(int64_t persistentId) {
    const DeckLinkRef<IDeckLinkIterator> iterator = createDeckLinkIterator();
    if (!iterator) return std::nullopt;
    DeckLinkRef<IDeckLink> device;
    // The first match ends the walk, even when its status cannot be read.
    while (iterator->Next(device.put()) == S_OK && device)
        if (persistentId < 0 || persistentIdOf(device.get()) == persistentId) return referenceOf(device.get());
    return std::nullopt;
}

}  // namespace orvelo::devices::decklink
