#pragma once

// The instance number of this copy of the program on this machine, so that a second copy
// can run beside the first (a Primary and a Backup paired on one machine). Every consumer
// asks only whether the number is 2 or more: such a copy is a preview-only companion, and
// what it keeps on disk or advertises carries the number so it never meets the first copy's.

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvelo {

class SyncSandbox {
public:
    // Read once from "ZK_SYNC_INSTANCE", on first use from any thread.
    static qint64 instance();
    // " (N)" for instance N of 2 or more; empty otherwise.
    static QString suffix() { return suffixFor(instance()); }

    // A decimal integer with an optional sign, within 64 bits, and nothing else; anything
    // else (missing, empty, spaces, letters, overflow) gives 1. Values below 2 are kept as
    // they are and behave as 1.
    static qint64 instanceFromEnvironmentValue(const std::optional<QByteArray>& value);
    static QString suffixFor(qint64 instance);
    // True for a preview-only companion copy.
    static bool isCompanion(qint64 instance) { return instance >= 2; }
};

}  // namespace orvelo
