#pragma once

// The instance number of this copy of the program on this machine. A second copy started
// with "ZK_SYNC_INSTANCE" above 1 is preview-only.

#include <QByteArray>

#include <optional>

namespace orvelo {

class SyncSandbox {
public:
    // Read once from "ZK_SYNC_INSTANCE", on first use.
    static int instance();
    // A decimal integer with an optional sign; anything else (missing, empty, spaces,
    // letters, out of range) gives 1. No range check: 0 and negatives stay as they are.
    static int instanceFromEnvironmentValue(const std::optional<QByteArray>& value);
};

}  // namespace orvelo
