#pragma once

// Turns one enumerated output into the device sink that drives it, created only: the
// caller initializes and configures it.

#include <functional>
#include <memory>

#include "engine/output/IDeviceSink.h"
#include "engine/output/OutputDeviceDescriptor.h"

namespace orvelo::engine {

// Null for an entry of a kind without a sink.
std::unique_ptr<IDeviceSink> createDeviceSink(const OutputDeviceDescriptor& device);

// Makes the sink of an enumerated output for an attach: createDeviceSink in the product,
// sinks of its own in a test.
using DeviceSinkMaker = std::function<std::unique_ptr<IDeviceSink>(const OutputDeviceDescriptor&)>;

}  // namespace orvelo::engine
