#pragma once

// The attached screens as the output snapshot names them, and keeping the snapshot's copy
// of them current as screens come, go or change.

#include "sync/parity/OutputParity.h"
#include "ui/ScreenProvider.h"

#include <vector>

namespace orvelo {

class OutputSnapshotSource;

// The provider's screens in its order; a screen's size is counted in device pixels.
std::vector<OutputParity::LocalDisplay> localDisplays(const ScreenProvider& screens);

// Refreshes the source's screens whenever Qt reports a screen added, removed, resized or
// made the primary one; the connections end with the source.
void followScreenChanges(OutputSnapshotSource& source);

}  // namespace orvelo
