#pragma once

// The reference (genlock) input of a DeckLink device, read through its status.

#include <cstdint>
#include <optional>

namespace orvelo::devices::decklink {

struct DeckLinkReferenceState {
    bool locked = false;
    // The display mode of a locked reference as its four-character code; 0 when unknown.
    uint32_t displayMode = 0;
};

// The reference of the first device whose persistent ID is `persistentId` (of the first
// device at all when it is negative). None without the API, when no device matches, or
// when the device cannot tell whether it is locked.
std::optional<DeckLinkReferenceState> readDeckLinkReference(int64_t persistentId);

}  // namespace orvelo::devices::decklink
