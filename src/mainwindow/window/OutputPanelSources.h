#pragma once

// What the Settings window's Output page reads of the outputs, from the player's own
// services: the page itself may not reach the player.

#include "settingsui/OutputTarget.h"

#include <QList>

#include <optional>

namespace orvelo {

// The outputs the engine lists now, in its order.
QList<OutputTarget> engineOutputTargets();
// The output connection bits of the DeckLink at this index; nothing when its details
// cannot be read.
std::optional<qint64> deckLinkOutputConnections(qint64 deckLinkIndex);

}  // namespace orvelo
