/*
 * Turns advertise and browse calls into requests on one shared AvahiSession, and its events into
 * callbacks on the owner's thread. Starting either activity makes the session if there is none;
 * stopping the last one destroys it. Each start, and each stop that ends something, raises that
 * activity's generation, and an event is acted on only if it carries the current number while the
 * activity is on. The two activities count separately, so restarting one leaves the other's events
 * valid. Resolved and lost services edit results_, and one queued report then hands over the whole
 * list.
 */
#include "sync/discovery/AvahiSyncDiscovery.h"

#include "sync/discovery/AvahiSession.h"

#include <algorithm>

namespace orvelo {

struct AvahiSyncDiscovery::Result {
    AvahiServiceKey key;
    SyncBrowseResult result;
};

AvahiSyncDiscovery::AvahiSyncDiscovery() = default;

AvahiSyncDiscovery::~AvahiSyncDiscovery() {
    session_.reset();  // joins Avahi's thread before the owner's side goes
}

void AvahiSyncDiscovery::setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }

AvahiSession& AvahiSyncDiscovery::session() {
    if (session_) return *session_;
    // Called on Avahi's thread: each event only hops to the owner's thread.
    AvahiSession::Events events;
    events.browserStateChanged = [this](quint64 generation, BrowserState state, const QString& description) {
        ownerThread_.post([this, generation, state, description] { takeBrowserState(generation, state, description); });
    };
    events.serviceResolved = [this](quint64 generation, const AvahiServiceKey& key, const SyncBrowseResult& result) {
        ownerThread_.post([this, generation, key, result] { takeResolved(generation, key, result); });
    };
    events.serviceLost = [this](quint64 generation, const AvahiServiceKey& key) {
        ownerThread_.post([this, generation, key] { takeLost(generation, key); });
    };
    events.advertiseFailed = [this](quint64 generation, const QString& description) {
        ownerThread_.post([this, generation, description] { takeAdvertiseFailure(generation, description); });
    };
    session_ = std::make_unique<AvahiSession>(std::move(events));
    return *session_;
}

void AvahiSyncDiscovery::endSessionWhenIdle() {
    if (!advertising_ && !browsing_) session_.reset();
}

void AvahiSyncDiscovery::advertise(const QString& serviceName, quint16 port,
                                   const std::vector<std::pair<QString, QString>>& txt, const QString& interfaceName) {
    advertising_ = true;
    session().advertise({serviceName, port, txt, interfaceName}, ++advertiseGeneration_);
}

void AvahiSyncDiscovery::stopAdvertising() {
    if (!advertising_) return;
    advertising_ = false;
    // With advertise, stop, advertise the numbers run 1, 2, 3, so a failure of the first still
    // waiting in the queue does not pass for one of the second.
    ++advertiseGeneration_;
    // Not null here: a set advertising_ means advertise() made the session, and
    // endSessionWhenIdle() keeps it while either flag is set.
    session_->stopAdvertising();
    endSessionWhenIdle();
}

void AvahiSyncDiscovery::startBrowsing(const QString& interfaceName) {
    browsing_ = true;
    ++browseGeneration_;
    // Forgotten so that the new browse reports its first state even when it equals the last one of
    // the previous browse.
    reportedBrowserState_.reset();
    results_.clear();
    // A report queued for the old generation returns before clearing this flag; left set, it would
    // keep the new browse from ever scheduling a report.
    resultsReportPending_ = false;
    session().startBrowsing(interfaceName, browseGeneration_);
}

void AvahiSyncDiscovery::stopBrowsing() {
    if (!browsing_) return;
    browsing_ = false;
    ++browseGeneration_;
    results_.clear();
    session_->stopBrowsing();
    endSessionWhenIdle();
}

void AvahiSyncDiscovery::takeBrowserState(quint64 generation, BrowserState state, const QString& description) {
    if (generation != browseGeneration_ || !browsing_) return;
    std::pair<BrowserState, QString> reported{state, description};
    if (reportedBrowserState_ == reported) return;  // a retry that found things as they were
    reportedBrowserState_ = std::move(reported);
    if (callbacks_.browserStateChanged) callbacks_.browserStateChanged(state, description);
}

void AvahiSyncDiscovery::takeResolved(quint64 generation, const AvahiServiceKey& key, const SyncBrowseResult& result) {
    if (generation != browseGeneration_ || !browsing_) return;
    const auto known = std::find_if(results_.begin(), results_.end(), [&](const Result& r) { return r.key == key; });
    if (known == results_.end())
        results_.push_back({key, result});
    else if (known->result == result)
        return;
    else
        known->result = result;
    scheduleResultsReport();
}

void AvahiSyncDiscovery::takeLost(quint64 generation, const AvahiServiceKey& key) {
    if (generation != browseGeneration_ || !browsing_) return;
    const auto known = std::find_if(results_.begin(), results_.end(), [&](const Result& r) { return r.key == key; });
    // A service that never resolved is not in the list, so its loss changes nothing to report.
    if (known == results_.end()) return;
    results_.erase(known);
    scheduleResultsReport();
}

void AvahiSyncDiscovery::takeAdvertiseFailure(quint64 generation, const QString& description) {
    if (generation != advertiseGeneration_ || !advertising_) return;
    // advertising_ stays set, which keeps the session alive at least until stopAdvertising().
    if (callbacks_.advertiseFailed) callbacks_.advertiseFailed(description);
}

void AvahiSyncDiscovery::scheduleResultsReport() {
    if (resultsReportPending_) return;
    resultsReportPending_ = true;
    // Behind the events already posted, so a burst ends in one report.
    ownerThread_.post([this, generation = browseGeneration_] { reportResults(generation); });
}

void AvahiSyncDiscovery::reportResults(quint64 generation) {
    if (generation != browseGeneration_ || !browsing_) return;
    // Cleared before the callback, which gets a copy of the list, so it may stop or restart
    // browsing without altering what it is reading.
    resultsReportPending_ = false;
    std::vector<SyncBrowseResult> results;
    results.reserve(results_.size());
    for (const Result& r : results_) results.push_back(r.result);
    if (callbacks_.resultsChanged) callbacks_.resultsChanged(results);
}

}  // namespace orvelo
