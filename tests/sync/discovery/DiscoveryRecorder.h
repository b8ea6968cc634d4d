#pragma once

// An AvahiSyncDiscovery whose callbacks are kept for the test to read, and waits on them
// that run the test thread's event loop (where the callbacks arrive).

#include "sync/discovery/AvahiSyncDiscovery.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvelo::test {

struct DiscoveryRecorder {
    DiscoveryRecorder();

    // The latest result with that service name; none when there is none.
    std::optional<SyncBrowseResult> resultNamed(const QString& serviceName) const;

    // Runs the event loop until the condition holds (true) or kPatience passes (false).
    static bool waitFor(const std::function<bool()>& condition);
    bool waitForResult(const QString& serviceName) {
        return waitFor([&] { return resultNamed(serviceName).has_value(); });
    }
    bool waitForNoResult(const QString& serviceName) {
        return waitFor([&] { return !resultNamed(serviceName).has_value(); });
    }

    AvahiSyncDiscovery discovery;
    std::vector<SyncBrowseResult> results;
    int resultReports = 0;
    std::vector<std::pair<SyncDiscovery::BrowserState, QString>> browserStates;
    std::vector<QString> advertiseFailures;
};

}  // namespace orvelo::test
