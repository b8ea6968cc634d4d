// The C interface of the outputs: the screen list, the enumeration, the reference state
// of an output that need not be attached, and the idle branding.

#include <cstring>

#include "engine/CRecordConversion.h"
#include "engine/IVideoOutputSink.h"
#include "engine/output/OrveloLogo.h"
#include "engine/output/OutputEnumeration.h"
#include "engine/output/OutputScreens.h"
#include "engine/player_api.h"

using namespace orvelo::engine;

namespace {

// The C record numbers kinds from 0: one less than the sink kind.
int32_t recordKind(int32_t sinkKind) {
    // Any sink kind without a case of its own is recorded as 0.
    switch (sinkKind) {
    case kSinkKindDeckLink: return 1;
    case kSinkKindExternalDisplay: return 2;
    default: return 0;
    }
}

}  // namespace

extern "C" {

// Null screens, or a count of zero or less, install an empty list. A name that fills its whole
// field needs no terminator, since strnlen stops at the field's size.
void zk_set_output_screens(const COutputScreen* screens, int32_t count) {
    std::vector<OutputScreen> list;
    for (int32_t i = 0; screens != nullptr && i < count; ++i)
        list.push_back(
            {std::string(screens[i].name, strnlen(screens[i].name, sizeof screens[i].name)), screens[i].number});
    installOutputScreens(std::move(list));
}

// Enumerates anew, as zk_get_output_devices does, so the two can disagree when a device comes or
// goes between the calls; the number that call returns is the one to rely on.
int32_t zk_output_device_count(void) { return int32_t(enumerateOutputDevices().size()); }

int32_t zk_get_output_devices(COutputDeviceInfo* out, int32_t max) {
    if (out == nullptr || max < 1) return 0;
    const std::vector<OutputDeviceDescriptor> devices = enumerateOutputDevices();
    // With five devices and room for three, three records are written; records past the returned
    // number are left untouched.
    const int32_t written = std::min(max, int32_t(devices.size()));
    for (int32_t i = 0; i < written; ++i) {
        COutputDeviceInfo& record = out[i];
        std::memset(&record, 0, sizeof record);
        copyTruncated(devices[size_t(i)].name, record.name, sizeof record.name);
        record.kind = recordKind(devices[size_t(i)].kind);
        record.vendorIndex = devices[size_t(i)].vendorIndex;
        // The position in this enumeration, while vendorIndex is carried over from the descriptor.
        record.unifiedIndex = i;
        copyTruncated(devices[size_t(i)].stableID, record.stableID, sizeof record.stableID);
    }
    return written;
}

int32_t zk_get_genlock_status(const char* stableID, char* text, int32_t len) {
    if (text != nullptr && len >= 1) text[0] = '\0';
    if (stableID == nullptr) return -1;
    return -1;
}

// Draws nothing unless each row holds four bytes per pixel: a width of 1920 needs at least 7680.
void zkDrawOrveloLogoCentered(uint8_t* rgba, size_t bytesPerRow, int32_t width, int32_t height) {
    if (rgba == nullptr || width < 1 || height < 1 || bytesPerRow < size_t(width) * 4) return;
    drawOrveloLogoCentered({rgba, bytesPerRow, width, height});
}

}  // extern "C"
