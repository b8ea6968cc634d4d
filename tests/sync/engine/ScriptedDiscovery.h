#pragma once

// Discovery whose results and state a test sets: the browse results of machines that are
// not running (names, ids and TXT records no real peer would give), and a record of what
// the engine advertised. The real Avahi layer has tests of its own.

#include "sync/discovery/SyncDiscovery.h"

#include <memory>

namespace orvelo::test {

struct DiscoveryLog {
    std::vector<std::vector<std::pair<QString, QString>>> advertisedTxt;
    QString advertisedName;
    quint16 advertisedPort = 0;
    int browseStarts = 0;
    bool browsing = false;
    SyncDiscovery::Callbacks callbacks;

    // Hands the engine a new result set, as a browser would.
    void announce(const std::vector<SyncBrowseResult>& results) const;
};

class ScriptedDiscovery final : public SyncDiscovery {
public:
    explicit ScriptedDiscovery(std::shared_ptr<DiscoveryLog> log) : log_(std::move(log)) {}

    void setCallbacks(Callbacks callbacks) override { log_->callbacks = std::move(callbacks); }
    void advertise(const QString& serviceName, quint16 port, const std::vector<std::pair<QString, QString>>& txt,
                   const QString&) override;
    void stopAdvertising() override {}
    void startBrowsing(const QString&) override;
    void stopBrowsing() override { log_->browsing = false; }
    bool isBrowsing() const override { return log_->browsing; }

private:
    std::shared_ptr<DiscoveryLog> log_;
};

// A browse result as a peer at 127.0.0.1 would give it.
SyncBrowseResult browseResult(const QString& service, quint16 port,
                              std::optional<std::vector<std::pair<QString, QString>>> txt);

}  // namespace orvelo::test
