/*
 * Looks a key up in the TXT record; the first case-sensitive match wins.
 */
#include "sync/discovery/SyncDiscovery.h"

namespace orvelo {

std::optional<QString> SyncBrowseResult::txtValue(const QString& key) const {
    if (!txt) return std::nullopt;
    for (const auto& [entryKey, value] : *txt)
        if (entryKey == key) return value;
    return std::nullopt;
}

}  // namespace orvelo
