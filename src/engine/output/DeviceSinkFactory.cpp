#include "engine/output/DeviceSinkFactory.h"

namespace orvelo::engine {

std::unique_ptr<IDeviceSink> createDeviceSink(const OutputDeviceDescriptor&) { return nullptr; }

}  // namespace orvelo::engine
