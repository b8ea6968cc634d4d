/*
 * Picks the sink class by the descriptor's kind and passes on the one identifier that class takes:
 * vendorIndex for AJA and DeckLink, displayID for an external display.
 */
#include "engine/output/DeviceSinkFactory.h"

#include "engine/output/aja/AJADeviceSink.h"
#include "engine/output/decklink/BMDDeviceSink.h"
#include "engine/output/display/ExternalDisplaySink.h"

namespace orvelo::engine {

std::unique_ptr<IDeviceSink> createDeviceSink(const OutputDeviceDescriptor& device) {
    if (device.kind == kSinkKindAJA) return std::make_unique<AJADeviceSink>(device.vendorIndex);
    if (device.kind == kSinkKindDeckLink) return std::make_unique<BMDDeviceSink>(device.vendorIndex);
    if (device.kind == kSinkKindExternalDisplay) return std::make_unique<ExternalDisplaySink>(device.displayID);
    return nullptr;
}

}  // namespace orvelo::engine
