/*
 * Stands in for the network's discovery through a log shared with the test: what the engine
 * advertises or browses is recorded there, and announced results go back through the callbacks
 * kept in it.
 */
#include "ScriptedDiscovery.h"

namespace orvelo::test {

void DiscoveryLog::announce(const std::vector<SyncBrowseResult>& results) const {
    if (callbacks.resultsChanged) callbacks.resultsChanged(results);
}

void ScriptedDiscovery::advertise(const QString& serviceName, quint16 port,
                                  const std::vector<std::pair<QString, QString>>& txt, const QString&) {
    log_->advertisedName = serviceName;
    log_->advertisedPort = port;
    // Appended, not replaced, so that tests can count the advertisements.
    log_->advertisedTxt.push_back(txt);
}

void ScriptedDiscovery::startBrowsing(const QString&) {
    log_->browsing = true;
    ++log_->browseStarts;
}

SyncBrowseResult browseResult(const QString& service, quint16 port,
                              std::optional<std::vector<std::pair<QString, QString>>> txt) {
    return {service + QStringLiteral("@lo"), QStringLiteral("127.0.0.1"), port, std::move(txt)};
}

}  // namespace orvelo::test
