#pragma once

// The version of the installed DeckLink driver, as its API-information object tells it.

#include <cstdint>
#include <optional>
#include <string>

namespace orvelo::devices::decklink {

struct DeckLinkApiVersion {
    // The version text ("12.4.1"); empty when it could not be read.
    std::string text;
    // The version number, major in the top byte; none when it could not be read.
    std::optional<int64_t> number;
};

// None without the API or when its API-information factory gives no object.
std::optional<DeckLinkApiVersion> readDeckLinkApiVersion();

// The major version: the top byte of the version number.
inline int deckLinkMajorVersion(int64_t number) { return int((number >> 24) & 0xff); }

}  // namespace orvelo::devices::decklink
