/*
 * Picks the local output that stands in for the peer's. `localTarget` sends a display to a search
 * over the screens and a card to a search over the device list. Both searches prefer list order
 * among equal matches, and an unset list function counts as an empty list, so nothing is found.
 */
#include "sync/parity/OutputParity.h"

namespace orvelo::OutputParity {
namespace {

std::optional<QString> displayTarget(const SyncMessage::OutputSettingsSnapshot& matching,
                                     const std::vector<LocalDisplay>& screens) {
    // The main screen carries the operator's window, never the programme.
    std::vector<const LocalDisplay*> candidates;
    // These are pointers into `screens`, which the caller keeps alive until this returns.
    for (const LocalDisplay& screen : screens)
        if (!screen.isPrimary) candidates.push_back(&screen);
    if (candidates.empty()) return std::nullopt;

    const auto firstWhere = [&candidates](auto matches) -> const LocalDisplay* {
        for (const LocalDisplay* candidate : candidates)
            if (matches(*candidate)) return candidate;
        return nullptr;
    };
    // Name beats size, and size beats list order. With a peer screen "A" at 1920x1080 and local
    // ones "B" (3840x2160) and "C" (1920x1080), the name finds nothing and the size picks "C"; had
    // no size matched, it would be "B".
    const LocalDisplay* winner = nullptr;
    if (matching.displayName)
        winner = firstWhere([&](const LocalDisplay& screen) { return screen.name == *matching.displayName; });
    // An empty size is passed over because a local screen without a size also has an empty text
    // and would match it.
    if (!winner && matching.displayPixels && !matching.displayPixels->isEmpty())
        winner = firstWhere([&](const LocalDisplay& screen) { return screen.pixels == *matching.displayPixels; });
    if (!winner) winner = candidates.front();
    return QStringLiteral("display:%1").arg(winner->id);
}

std::optional<QString> deviceTarget(const QString& kind, const std::vector<ListedOutput>& devices) {
    for (const ListedOutput& device : devices)
        if (device.kind == kind) return device.stableID;
    return std::nullopt;
}

}  // namespace

std::optional<QString> localTarget(const SyncMessage::OutputSettingsSnapshot& matching, const LocalOutputs& outputs) {
    if (matching.kind == QLatin1String("display"))
        return displayTarget(matching, outputs.screens ? outputs.screens() : std::vector<LocalDisplay>{});
    if (matching.kind == QLatin1String("aja") || matching.kind == QLatin1String("bmd"))
        return deviceTarget(matching.kind, outputs.devices ? outputs.devices() : std::vector<ListedOutput>{});
    return std::nullopt;
}

}  // namespace orvelo::OutputParity
