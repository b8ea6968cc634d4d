#pragma once

// Discovery over the Avahi daemon (DNS-SD on multicast DNS, IPv4, the default domain).
// Avahi works on a poll thread of its own; everything it reports is posted to the thread
// this object was made on, which must run an event loop, and whatever arrives after a
// stop, a new start or the object's end is dropped.

#include "core/ThreadHandOff.h"
#include "sync/discovery/SyncDiscovery.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvelo {

class AvahiSession;
struct AvahiServiceKey;

class AvahiSyncDiscovery final : public SyncDiscovery {
public:
    AvahiSyncDiscovery();
    ~AvahiSyncDiscovery() override;
    AvahiSyncDiscovery(const AvahiSyncDiscovery&) = delete;
    AvahiSyncDiscovery& operator=(const AvahiSyncDiscovery&) = delete;

    void setCallbacks(Callbacks callbacks) override;
    void advertise(const QString& serviceName, quint16 port, const std::vector<std::pair<QString, QString>>& txt,
                   const QString& interfaceName) override;
    void stopAdvertising() override;
    void startBrowsing(const QString& interfaceName) override;
    void stopBrowsing() override;
    bool isBrowsing() const override { return browsing_; }

private:
    struct Result;

    AvahiSession& session();
    // The poll thread runs only while something is advertised or browsed.
    void endSessionWhenIdle();

    // On the owner's thread, from Avahi's events.
    void takeBrowserState(quint64 generation, BrowserState state, const QString& description);
    void takeResolved(quint64 generation, const AvahiServiceKey& key, const SyncBrowseResult& result);
    void takeLost(quint64 generation, const AvahiServiceKey& key);
    void takeAdvertiseFailure(quint64 generation, const QString& description);
    // One report for a burst of changes.
    void scheduleResultsReport();
    void reportResults(quint64 generation);

    // Lives on the owner's thread: Avahi's events are posted to it, and those still waiting
    // when it goes are dropped with it. Declared first so that it goes last.
    ThreadHandOff ownerThread_;
    Callbacks callbacks_;
    std::unique_ptr<AvahiSession> session_;

    bool advertising_ = false;
    quint64 advertiseGeneration_ = 0;

    bool browsing_ = false;
    quint64 browseGeneration_ = 0;
    std::optional<std::pair<BrowserState, QString>> reportedBrowserState_;
    std::vector<Result> results_;  // in the order found
    bool resultsReportPending_ = false;
};

}  // namespace orvelo
