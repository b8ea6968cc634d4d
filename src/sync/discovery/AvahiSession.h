#pragma once

// Avahi's side of discovery: one client of the Avahi daemon on a poll thread of its own,
// the advertisement's entry group, and the browser with one resolver per service found.
// Its calls come from the owner's thread and take Avahi's lock; its events are called on
// Avahi's thread with that lock held (or inside a call), so a listener only hands them on.
// Every event carries the generation its browse or advertisement was started with, so
// that the owner can drop what arrives after it moved on.

#include "sync/discovery/SyncDiscovery.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

struct AvahiThreadedPoll;
struct AvahiClient;
struct AvahiEntryGroup;
struct AvahiServiceBrowser;
struct AvahiServiceResolver;
struct AvahiTimeout;

namespace orvelo {

// One service on one interface, as browsing tells them apart.
struct AvahiServiceKey {
    int interfaceIndex = 0;
    QString name;

    bool operator==(const AvahiServiceKey&) const = default;
    bool operator<(const AvahiServiceKey& other) const {
        return std::pair(interfaceIndex, name) < std::pair(other.interfaceIndex, other.name);
    }
};

class AvahiSession {
public:
    struct Events {
        std::function<void(quint64 generation, SyncDiscovery::BrowserState, const QString& description)>
            browserStateChanged;
        std::function<void(quint64 generation, const AvahiServiceKey&, const SyncBrowseResult&)> serviceResolved;
        std::function<void(quint64 generation, const AvahiServiceKey&)> serviceLost;
        std::function<void(quint64 generation, const QString& description)> advertiseFailed;
    };

    struct Advertisement {
        QString serviceName;
        quint16 port = 0;
        std::vector<std::pair<QString, QString>> txt;
        QString interfaceName;
    };

    // Connects to the daemon and starts the poll thread.
    explicit AvahiSession(Events events);
    // Withdraws everything and joins the poll thread; no event is called afterwards.
    ~AvahiSession();
    AvahiSession(const AvahiSession&) = delete;
    AvahiSession& operator=(const AvahiSession&) = delete;

    void advertise(Advertisement advertisement, quint64 generation);
    void stopAdvertising();
    void startBrowsing(const QString& interfaceName, quint64 generation);
    void stopBrowsing();

private:
    // Avahi's callbacks, which turn its types into the calls below.
    struct Trampolines;

    // Each of these runs on Avahi's thread or with its lock held.
    void connectClient();
    void reconnectSoon(int delayMs);
    void dropClient();
    enum class ClientCondition { running, settling, noDaemon, failed };
    ClientCondition clientCondition() const;
    void clientStateChanged(AvahiClient* client, int state);
    void daemonRunning();
    void daemonMissing();
    void clientFailed(const QString& description);
    QString clientError() const;
    void reportBrowserState(SyncDiscovery::BrowserState state, const QString& description);

    void registerAdvertisement();
    void groupStateChanged(int state);
    void takeAlternativeName();
    void reportAdvertiseFailure(const QString& description);

    void createBrowser();
    void freeBrowser();
    void serviceAppeared(int interfaceIndex, int protocol, const char* name, const char* type, const char* domain);
    void serviceRemoved(const AvahiServiceKey& key);
    void serviceResolved(const AvahiServiceKey& key, const SyncBrowseResult& result);

    Events events_;
    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    AvahiTimeout* reconnectTimer_ = nullptr;
    QString failure_;  // why the client gave up; empty while it works or waits

    std::optional<Advertisement> advertisement_;
    QString advertisedName_;  // the name in use, an alternative after a clash
    quint64 advertiseGeneration_ = 0;
    AvahiEntryGroup* group_ = nullptr;
    bool advertiseFailureReported_ = false;

    bool browsing_ = false;
    QString browseInterface_;
    quint64 browseGeneration_ = 0;
    AvahiServiceBrowser* browser_ = nullptr;
    std::map<AvahiServiceKey, AvahiServiceResolver*> resolvers_;
};

}  // namespace orvelo
