// The C interface of the outputs: the screen list, the enumeration, the AJA cards, the
// reference state of an output that need not be attached, and the idle branding.

#include <algorithm>
#include <cstring>

#include "devices/decklink/DeckLinkReference.h"

#include "engine/api/CRecordConversion.h"
#include "engine/output/IVideoOutputSink.h"
#include "engine/output/OrveloLogo.h"
#include "engine/output/OutputEnumeration.h"
#include "engine/output/OutputStableId.h"
#include "engine/output/aja/AJADeviceManager.h"
#include "engine/output/aja/AjaReferenceProbe.h"
#include "engine/output/display/OutputScreens.h"
#include "engine/player_api.h"

using namespace orvelo::engine;

namespace {

// The C record numbers kinds from 0: one less than the sink kind.
int32_t recordKind(int32_t sinkKind) {
    // Only two kinds are named, so a new sink kind would be reported as 0 until it gets a case of
    // its own.
    switch (sinkKind) {
    case kSinkKindDeckLink: return 1;
    case kSinkKindExternalDisplay: return 2;
    default: return 0;
    }
}

// A locked reference's display mode is written as its four-character code ("Hp50").
int32_t deckLinkGenlockStatus(const char* stableID, char* text, int32_t len) {
    const std::optional<orvelo::devices::decklink::DeckLinkReferenceState> reference =
        orvelo::devices::decklink::readDeckLinkReference(deckLinkPersistentIdOfStableId(stableID));
    if (!reference) return -1;
    // A locked reference with display mode 0 leaves the text empty, yet the result is still 1.
    if (reference->locked && text != nullptr && reference->displayMode != 0) {
        const uint32_t mode = reference->displayMode;
        // The highest byte comes first: 0x48703530 gives 'H', 'p', '5', '0'. Shifting keeps this
        // order whatever the machine's byte order, and the closing zero makes it a C string.
        const char code[] = {char(mode >> 24), char(mode >> 16), char(mode >> 8), char(mode), '\0'};
        copyTruncated(code, text, size_t(len));
    }
    return reference->locked ? 1 : 0;
}

}  // namespace

extern "C" {

void zk_set_output_screens(const COutputScreen* screens, int32_t count) {
    std::vector<OutputScreen> list;
    // A null array ends the loop at once, so an empty list is installed rather than the call being
    // ignored. strnlen stops at the end of the field, so a name that fills it without a closing
    // zero is not read beyond it.
    for (int32_t i = 0; screens != nullptr && i < count; ++i)
        list.push_back(
            {std::string(screens[i].name, strnlen(screens[i].name, sizeof screens[i].name)), screens[i].number});
    installOutputScreens(std::move(list));
}

// This count comes from an enumeration of its own. The list may differ by the time
// zk_get_output_devices runs, so go by that function's return value.
int32_t zk_output_device_count(void) { return int32_t(enumerateOutputDevices().size()); }

int32_t zk_get_output_devices(COutputDeviceInfo* out, int32_t max) {
    if (out == nullptr || max < 1) return 0;
    const std::vector<OutputDeviceDescriptor> devices = enumerateOutputDevices();
    // With room for 4 records and 6 devices, 4 are written; with room for 6 and 4 devices, the
    // last two records stay untouched.
    const int32_t written = std::min(max, int32_t(devices.size()));
    for (int32_t i = 0; i < written; ++i) {
        COutputDeviceInfo& record = out[i];
        std::memset(&record, 0, sizeof record);
        copyTruncated(devices[size_t(i)].name, record.name, sizeof record.name);
        record.kind = recordKind(devices[size_t(i)].kind);
        record.vendorIndex = devices[size_t(i)].vendorIndex;
        // This is the position in the present enumeration, not a property of the device, so it can
        // shift when the list changes.
        record.unifiedIndex = i;
        copyTruncated(devices[size_t(i)].stableID, record.stableID, sizeof record.stableID);
    }
    return written;
}

int32_t zk_get_genlock_status(const char* stableID, char* text, int32_t len) {
    const bool textUsable = text != nullptr && len >= 1;
    if (textUsable) text[0] = '\0';
    if (stableID == nullptr) return -1;
    // The null text for an unusable buffer matters: deckLinkGenlockStatus casts len to size_t, and
    // a negative len would become a huge size.
    if (std::strncmp(stableID, "bmd", 3) == 0) return deckLinkGenlockStatus(stableID, textUsable ? text : nullptr, len);
    // Displays have no reference input.
    const std::optional<uint32_t> ajaIndex = ajaIndexOfStableId(stableID);
    if (!ajaIndex) return -1;
    std::string format;
    const int status = probeAjaReference(*ajaIndex, format);
    // The format is reported only with status 1; for other results the text stays empty.
    if (status == 1 && textUsable) copyTruncated(format, text, size_t(len));
    return status;
}

// The four AJA queries each build a temporary manager, so an index based on this count may no
// longer fit in a later call.
int32_t aja_get_device_count(void) { return AJADeviceManager().getDeviceCount(); }

bool aja_has_devices(void) { return AJADeviceManager().hasDevices(); }

bool aja_get_device_at_index(int32_t index, AJADeviceInfoC* out) {
    // Negative indexes are refused before the cast to unsigned, which would turn -1 into
    // 4294967295.
    if (out == nullptr || index < 0) return false;
    const AJADeviceInfoC card = AJADeviceManager().getDeviceAtIndex(unsigned(index));
    // An empty name stands for "no card at this index"; out is then left as it was.
    if (card.name[0] == '\0') return false;
    *out = card;
    return true;
}

int32_t aja_get_all_devices(AJADeviceInfoC* out, uint32_t max) {
    if (out == nullptr || max == 0) return 0;
    const std::vector<AJADeviceInfoC> cards = AJADeviceManager().getConnectedDevices();
    const size_t written = std::min(size_t(max), cards.size());
    std::copy_n(cards.begin(), written, out);
    return int32_t(written);
}

void zkDrawOrveloLogoCentered(uint8_t* rgba, size_t bytesPerRow, int32_t width, int32_t height) {
    // A row needs four bytes per pixel, so a width of 1920 takes a bytesPerRow of at least 7680.
    // Widening to size_t first keeps the product from overflowing an int32_t.
    if (rgba == nullptr || width < 1 || height < 1 || bytesPerRow < size_t(width) * 4) return;
    drawOrveloLogoCentered({rgba, bytesPerRow, width, height});
}

}  // extern "C"
