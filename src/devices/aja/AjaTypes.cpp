/*
 * Maps channels to timecode indexes and tells which indexes belong to SDI outputs.
 */
#include "devices/aja/AjaTypes.h"

namespace orvelo::devices::aja {

AjaTimecodeIndex timecodeIndexOf(AjaChannel channel, bool embeddedLtc) {
    // Tables are needed because the numbering has gaps: Sdi4 is 4 but Sdi5 is 9, and Sdi2Ltc is 6
    // but Sdi3Ltc is 13.
    static constexpr AjaTimecodeIndex kRp188[kAjaMaxChannels] = {
        AjaTimecodeIndex::Sdi1, AjaTimecodeIndex::Sdi2, AjaTimecodeIndex::Sdi3, AjaTimecodeIndex::Sdi4,
        AjaTimecodeIndex::Sdi5, AjaTimecodeIndex::Sdi6, AjaTimecodeIndex::Sdi7, AjaTimecodeIndex::Sdi8};
    static constexpr AjaTimecodeIndex kLtc[kAjaMaxChannels] = {
        AjaTimecodeIndex::Sdi1Ltc, AjaTimecodeIndex::Sdi2Ltc, AjaTimecodeIndex::Sdi3Ltc, AjaTimecodeIndex::Sdi4Ltc,
        AjaTimecodeIndex::Sdi5Ltc, AjaTimecodeIndex::Sdi6Ltc, AjaTimecodeIndex::Sdi7Ltc, AjaTimecodeIndex::Sdi8Ltc};
    const int at = int(channel);
    if (at < 0 || at >= kAjaMaxChannels) return AjaTimecodeIndex::Invalid;
    return embeddedLtc ? kLtc[at] : kRp188[at];
}

// Second-field indexes (19 to 26) count as outputs too; Invalid is 27, equal to the count, so the
// range check rejects it.
bool isOutputTimecodeIndex(AjaTimecodeIndex index) {
    return index != AjaTimecodeIndex::Default && index != AjaTimecodeIndex::Ltc1 && index != AjaTimecodeIndex::Ltc2 &&
           int(index) >= 0 && int(index) < kAjaTimecodeIndexCount;
}

}  // namespace orvelo::devices::aja
