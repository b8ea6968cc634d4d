#pragma once

// Turns one enumerated output into the device sink that drives it, created only: the
// caller initializes and configures it.

#include <memory>

#include "engine/IDeviceSink.h"
#include "engine/output/OutputDeviceDescriptor.h"

namespace orvelo::engine {

// Not built yet: makes no sink (null) for any kind until the AJA, DeckLink and display sinks exist.
std::unique_ptr<IDeviceSink> createDeviceSink(const OutputDeviceDescriptor& device);

}  // namespace orvelo::engine
