#pragma once

// The stable identifiers of outputs: a text that names the same output after devices
// come and go, unlike its position in the enumeration.
//   AJA card:  "aja:" + display name + ":" + scanner index (the name may hold colons)
//   DeckLink:  "bmd:" + persistent ID, signed decimal (-1 when unknown)
//   display:   "display:" + screen number, unsigned decimal

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvelo::engine {

std::string ajaStableId(const std::string& name, uint32_t index);
std::string deckLinkStableId(int64_t persistentId);
std::string displayStableId(uint32_t screenNumber);

// The scanner index of an "aja:" identifier: the decimal number after the last colon;
// none when the identifier is not an AJA one or its index is not a number.
std::optional<uint32_t> ajaIndexOfStableId(std::string_view stableID);

// The persistent ID of a "bmd" identifier: the signed decimal number after the first
// colon; -1 (any device) without a colon or a number there.
int64_t deckLinkPersistentIdOfStableId(std::string_view stableID);

}  // namespace orvelo::engine
