/*
 * Compares two output snapshots and judges whether their differences can be removed. `differences`
 * turns mismatches into labels, and `matchable` later recognises those labels by their text, so
 * both must use the same constants.
 */
#include "sync/parity/OutputParity.h"

#include "settings/SettingsEnums.h"

namespace orvelo::OutputParity {
namespace {

const QLatin1String kDeviceTypeLabel("device type");
const QString kEightKFormatLabel = QStringLiteral("format (8K is DeckLink-only)");

bool keyAndFillDiffers(const SyncMessage::OutputSettingsSnapshot& local,
                       const SyncMessage::OutputSettingsSnapshot& peer) {
    // Past this line both sides have the same `keyFill`, so the local one speaks for both: on/on
    // with different external choices differs, off/off does not.
    if (local.keyFill != peer.keyFill) return true;
    // With key and fill off the external-key choice has no effect.
    return local.keyFill && local.keyFillExternal != peer.keyFillExternal;
}

}  // namespace

// Must stay below `kEightKFormatLabel`: these globals are initialised in order of definition, and
// this set copies that text.
const QSet<QString> unmatchable{kEightKFormatLabel};

bool isEightKFormat(const QString& format) {
    const auto known = fromRawValue<AJAOutputFormat>(format);
    return known && rawValue(*known).startsWith(QLatin1String("uhd4320"));
}

QStringList differences(const SyncMessage::OutputSettingsSnapshot& local,
                        const SyncMessage::OutputSettingsSnapshot& peer) {
    QStringList labels;
    if (local.kind != peer.kind) labels << kDeviceTypeLabel;
    if (local.mode != peer.mode) labels << QStringLiteral("mode");
    if (local.format != peer.format) {
        // Each side's kind is held against the other's format. A local "aja" facing a DeckLink
        // peer on 8K gets the 8K label; with DeckLink on both sides it is plain "format".
        const bool eightKWithoutDeckLink = (local.kind != kDeckLinkKind && isEightKFormat(peer.format)) ||
                                           (peer.kind != kDeckLinkKind && isEightKFormat(local.format));
        labels << (eightKWithoutDeckLink ? kEightKFormatLabel : QStringLiteral("format"));
    }
    if (local.idle != peer.idle) labels << QStringLiteral("idle content");
    if (local.kind == kDeckLinkKind && peer.kind == kDeckLinkKind && keyAndFillDiffers(local, peer))
        labels << QStringLiteral("key & fill");
    return labels;
}

bool matchable(const QStringList& differences, const SyncMessage::OutputSettingsSnapshot& peer, bool fromPrimary,
               const LocalOutputs& outputs) {
    // One matchable entry is enough. On the Backup, a device type without a local target together
    // with the 8K label gives false, as does an empty list.
    for (const QString& difference : differences) {
        if (difference == kDeviceTypeLabel) {
            if (fromPrimary || localTarget(peer, outputs)) return true;
        } else if (!unmatchable.contains(difference)) {
            return true;
        }
    }
    return false;
}

}  // namespace orvelo::OutputParity
