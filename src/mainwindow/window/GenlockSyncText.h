#pragma once

// The genlock state the Primary/Backup link reports to its peer, made from the engine's
// genlock text: "locked:<rate>", "locked", "unlocked" or "n/a".

#include <QString>

#include <optional>

namespace orvelo {

QString genlockSyncText(const std::optional<QString>& engineText);

}  // namespace orvelo
