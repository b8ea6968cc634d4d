#pragma once

// Every video output of this machine in one list: the AJA cards in scanner order, the
// DeckLink devices that can output video in iterator order, then every screen but the
// first. An entry's position is its unified index, which changes as devices come and
// go; its stable identifier does not. Each call enumerates afresh, at human rates
// (device scans, attaching), never from a real-time thread; no lock is taken.

#include <vector>

#include "engine/output/OutputDeviceDescriptor.h"

namespace orvelo::engine {

std::vector<OutputDeviceDescriptor> enumerateOutputDevices();

}  // namespace orvelo::engine
