/*
 * Builds identifiers as a prefix followed by a decimal number, and reads that number back for AJA
 * and DeckLink. Both readers demand that the number fill the rest of the text, and report failure
 * as nullopt or -1.
 */
#include "engine/output/OutputStableId.h"

#include <charconv>

namespace orvelo::engine {

namespace {

constexpr std::string_view kAjaPrefix = "aja:";

}  // namespace

std::string ajaStableId(const std::string& name, uint32_t index) {
    return std::string(kAjaPrefix) + name + ":" + std::to_string(index);
}

std::string deckLinkStableId(int64_t persistentId) { return "bmd:" + std::to_string(persistentId); }

std::string displayStableId(uint32_t screenNumber) { return "display:" + std::to_string(screenNumber); }

std::optional<uint32_t> ajaIndexOfStableId(std::string_view stableID) {
    if (!stableID.starts_with(kAjaPrefix)) return std::nullopt;
    // The last colon is used because a card's name may contain colons itself: "aja:A:B:2" gives 2.
    const std::string_view digits = stableID.substr(stableID.rfind(':') + 1);
    uint32_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // from_chars stops quietly at the first character that is no digit, so the end check is what
    // rejects "2x"; a number too large for the type sets the error.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return index;
}

int64_t deckLinkPersistentIdOfStableId(std::string_view stableID) {
    const size_t colon = stableID.find(':');
    if (colon == std::string_view::npos) return -1;
    const std::string_view digits = stableID.substr(colon + 1);
    // Since -1 stands for failure, an identifier holding -1 cannot be told from an unreadable one.
    int64_t id = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return -1;
    return id;
}

}  // namespace orvelo::engine
