/*
 * Stores what an AvahiSyncDiscovery reports, each result set replacing the last and states and
 * failures appended, so a test can wait on a condition and then read the lists.
 */
#include "DiscoveryRecorder.h"

#include "Patience.h"

#include <QTest>

namespace orvelo::test {

DiscoveryRecorder::DiscoveryRecorder() {
    // The callbacks capture this, so the recorder must stay where it was built.
    discovery.setCallbacks({
        .resultsChanged =
            [this](const std::vector<SyncBrowseResult>& set) {
                results = set;
                ++resultReports;
            },
        .browserStateChanged = [this](SyncDiscovery::BrowserState state,
                                      const QString& description) { browserStates.emplace_back(state, description); },
        .advertiseFailed = [this](const QString& description) { advertiseFailures.push_back(description); },
    });
}

// The '@' ends the name: "Test Mac" matches "Test Mac@lo" but not "Test Mac #2@lo".
std::optional<SyncBrowseResult> DiscoveryRecorder::resultNamed(const QString& serviceName) const {
    for (const SyncBrowseResult& result : results)
        if (result.endpointDescription.startsWith(serviceName + QLatin1Char('@'))) return result;
    return std::nullopt;
}

bool DiscoveryRecorder::waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kPatienceMs);
}

}  // namespace orvelo::test
