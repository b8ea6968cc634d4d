/*
 * Publishes one DNS-SD service through the Avahi daemon and browses for others of the same type,
 * reporting through the callbacks in `events_`. The public calls first record what is wanted
 * (`advertisement_`, `browsing_`, the generations) and then act on it at once only if the client
 * is running; otherwise `daemonRunning` acts on the record later. That record outlives any one
 * client, so after a lost daemon a timer replaces the client and both jobs resume from it. Found
 * services go from the browser to one resolver each, and the resolver's answer becomes a result.
 */
#include "sync/discovery/AvahiSession.h"

#include "log/Log.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/address.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>
#include <avahi-common/timeval.h>
#include <net/if.h>

namespace orvelo {

namespace {

constexpr const char* kDiscoveryLogTag = "SYNC";
// Used both to register and to browse, so machines find each other only while the two uses share
// this one value.
constexpr const char* kServiceType = "_orvelo-sync._tcp";
// How often a client that found no D-Bus system bus (so no daemon) tries again; with a bus,
// Avahi itself notices the daemon's arrival.
constexpr int kNoBusRetryMs = 1000;
// Alternative names tried when a name is already taken on this machine.
constexpr int kMaxNameAttempts = 32;

// Must stay above `kNoDaemonAdvertiseText`, which is built from it: objects in one source file are
// initialised from top to bottom.
const QString kNoDaemonText = QStringLiteral("no Avahi daemon is running on this computer");
const QString kNoDaemonAdvertiseText = kNoDaemonText + QStringLiteral("; this machine is advertised once one starts");

// Avahi's lock for a call from the owner's thread; nothing to take when there is no poll.
class LockedPoll {
public:
    // Never construct this on Avahi's thread: the callbacks there already run with the lock held,
    // and Avahi does not allow its event thread to take it again.
    explicit LockedPoll(AvahiThreadedPoll* poll) : poll_(poll) {
        if (poll_) avahi_threaded_poll_lock(poll_);
    }
    ~LockedPoll() {
        if (poll_) avahi_threaded_poll_unlock(poll_);
    }
    LockedPoll(const LockedPoll&) = delete;
    LockedPoll& operator=(const LockedPoll&) = delete;

private:
    AvahiThreadedPoll* poll_;
};

// An interface by name, or every interface when the name is empty or unknown here.
AvahiIfIndex interfaceIndex(const QString& name) {
    // AVAHI_IF_UNSPEC means every interface. `if_nametoindex` returns 0 for an unknown name, so a
    // configured interface that is absent widens the scope instead of failing.
    if (name.isEmpty()) return AVAHI_IF_UNSPEC;
    const unsigned index = if_nametoindex(name.toLocal8Bit().constData());
    return index == 0 ? AVAHI_IF_UNSPEC : static_cast<AvahiIfIndex>(index);
}

// Falls back to the number when the index has no name, for instance because the interface has gone
// in the meantime: index 7 then gives "7".
QString interfaceName(AvahiIfIndex index) {
    char name[IF_NAMESIZE] = {};
    if (index > 0 && if_indextoname(static_cast<unsigned>(index), name)) return QString::fromLocal8Bit(name);
    return QString::number(index);
}

// Each entry is put in front of the list, and Avahi writes a list it was given last entry
// first: the record keeps the given order.
AvahiStringList* txtList(const std::vector<std::pair<QString, QString>>& txt) {
    AvahiStringList* list = nullptr;
    for (const auto& [key, value] : txt)
        list = avahi_string_list_add_pair(list, key.toUtf8().constData(), value.toUtf8().constData());
    return list;
}

// A record Avahi received comes as a list in record order.
std::optional<std::vector<std::pair<QString, QString>>> txtPairs(AvahiStringList* list) {
    std::vector<std::pair<QString, QString>> pairs;
    for (AvahiStringList* entry = list; entry; entry = avahi_string_list_get_next(entry)) {
        const auto* text = reinterpret_cast<const char*>(avahi_string_list_get_text(entry));
        const auto size = static_cast<qsizetype>(avahi_string_list_get_size(entry));
        if (size == 0) continue;  // the empty string of a record without entries
        // Built with the explicit size, since a TXT entry is counted bytes and may contain a zero
        // byte.
        const QByteArray bytes(text, size);
        const qsizetype equals = bytes.indexOf('=');
        if (equals < 0)
            pairs.emplace_back(QString::fromUtf8(bytes), QString());
        else
            pairs.emplace_back(QString::fromUtf8(bytes.left(equals)), QString::fromUtf8(bytes.mid(equals + 1)));
    }
    if (pairs.empty()) return std::nullopt;
    return pairs;
}

// Empty when Avahi cannot format the address.
QString addressText(const AvahiAddress* address) {
    char text[AVAHI_ADDRESS_STR_MAX] = {};
    return avahi_address_snprint(text, sizeof text, address) ? QString::fromLatin1(text) : QString();
}

}  // namespace

// Avahi takes plain function pointers and a `void*`, which is the session passed as `this` when
// each object was created. Being nested, these functions may reach the session's private members.
struct AvahiSession::Trampolines {
    static void client(AvahiClient* client, AvahiClientState state, void* self) {
        static_cast<AvahiSession*>(self)->clientStateChanged(client, state);
    }

    static void group(AvahiEntryGroup*, AvahiEntryGroupState state, void* self) {
        static_cast<AvahiSession*>(self)->groupStateChanged(state);
    }

    static void browser(AvahiServiceBrowser*, AvahiIfIndex interfaceIndex, AvahiProtocol protocol,
                        AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                        AvahiLookupResultFlags, void* self) {
        auto* session = static_cast<AvahiSession*>(self);
        switch (event) {
        case AVAHI_BROWSER_NEW: session->serviceAppeared(interfaceIndex, protocol, name, type, domain); break;
        // The key leaves out the protocol. Browsing asks for IPv4 only, so one name on one
        // interface does not turn up once per protocol.
        case AVAHI_BROWSER_REMOVE: session->serviceRemoved({interfaceIndex, QString::fromUtf8(name)}); break;
        case AVAHI_BROWSER_FAILURE:
            session->reportBrowserState(SyncDiscovery::BrowserState::failed, session->clientError());
            break;
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
        // Progress marks, not the end of browsing: services may still appear and disappear
        // afterwards.
        case AVAHI_BROWSER_ALL_FOR_NOW: break;
        }
    }

    static void resolver(AvahiServiceResolver*, AvahiIfIndex interfaceIndex, AvahiProtocol, AvahiResolverEvent event,
                         const char* name, const char*, const char*, const char*, const AvahiAddress* address,
                         uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* self) {
        auto* session = static_cast<AvahiSession*>(self);
        const AvahiServiceKey key{interfaceIndex, QString::fromUtf8(name)};
        // The resolver stays in `resolvers_` whatever the event, so a later event for the same
        // service comes through here again with the same key, and a listener may see a service
        // resolved more than once.
        if (event != AVAHI_RESOLVER_FOUND) {
            // Not resolved in time, or gone: not reachable, so not a result.
            session->events_.serviceLost(session->browseGeneration_, key);
            return;
        }
        SyncBrowseResult result;
        // For a service "desk" on eth0 this reads "desk@eth0", which tells apart the same service
        // seen on two interfaces.
        result.endpointDescription = key.name + QLatin1Char('@') + interfaceName(interfaceIndex);
        result.host = addressText(address);
        result.port = port;
        result.txt = txtPairs(txt);
        session->serviceResolved(key, result);
    }

    // Runs from the poll loop and not from a client callback, which is what makes it possible to
    // free the old client here. The old one must go first, because `connectClient` overwrites
    // `client_`.
    static void reconnectDue(AvahiTimeout*, void* self) {
        auto* session = static_cast<AvahiSession*>(self);
        session->dropClient();
        session->connectClient();
    }
};

AvahiSession::AvahiSession(Events events) : events_(std::move(events)) {
    poll_ = avahi_threaded_poll_new();
    if (!poll_) {
        // `poll_` stays null and `failure_` is set for good: later calls take no lock, find the
        // condition `failed` and report this text.
        failure_ = QStringLiteral("could not start Avahi's event thread");
        return;
    }
    connectClient();  // before the thread starts, so without the lock
    avahi_threaded_poll_start(poll_);
}

AvahiSession::~AvahiSession() {
    if (!poll_) return;
    // Called without the lock, since the thread may need it to finish. The timer and the client
    // belong to the poll, so both are freed before the poll is.
    avahi_threaded_poll_stop(poll_);  // joins: from here on, nothing runs on Avahi's thread
    resolvers_.clear();               // freed with the client
    dropClient();
    if (reconnectTimer_) avahi_threaded_poll_get(poll_)->timeout_free(reconnectTimer_);
    avahi_threaded_poll_free(poll_);
}

void AvahiSession::advertise(Advertisement advertisement, quint64 generation) {
    const LockedPoll locked(poll_);
    // Copied before the move below leaves `advertisement` without its contents. `advertisedName_`
    // may later change to an alternative, while the stored `serviceName` keeps the requested one.
    advertisedName_ = advertisement.serviceName;
    advertisement_ = std::move(advertisement);
    advertiseGeneration_ = generation;
    // Lets the new generation report a failure of its own, even if the previous one already did.
    advertiseFailureReported_ = false;
    switch (clientCondition()) {
    case ClientCondition::running: registerAdvertisement(); break;
    case ClientCondition::settling: break;  // registered once running
    case ClientCondition::noDaemon: reportAdvertiseFailure(kNoDaemonAdvertiseText); break;
    case ClientCondition::failed: reportAdvertiseFailure(failure_); break;
    }
}

// Clears the advertisement and frees the group under one lock. That keeps the rule that a group
// exists only while `advertisement_` is set, on which `groupStateChanged` relies when it registers
// again.
void AvahiSession::stopAdvertising() {
    const LockedPoll locked(poll_);
    advertisement_.reset();
    if (group_) avahi_entry_group_free(group_);
    group_ = nullptr;
}

// Also serves to restart browsing: the old browser and its resolvers are freed before the
// generation changes, so none of their events can carry the new number. No `serviceLost` is sent
// for the services dropped this way.
void AvahiSession::startBrowsing(const QString& interfaceName, quint64 generation) {
    const LockedPoll locked(poll_);
    freeBrowser();
    browsing_ = true;
    browseInterface_ = interfaceName;
    browseGeneration_ = generation;
    switch (clientCondition()) {
    case ClientCondition::running: createBrowser(); break;
    case ClientCondition::settling: break;  // browses once running
    case ClientCondition::noDaemon: reportBrowserState(SyncDiscovery::BrowserState::waiting, kNoDaemonText); break;
    case ClientCondition::failed: reportBrowserState(SyncDiscovery::BrowserState::failed, failure_); break;
    }
}

void AvahiSession::stopBrowsing() {
    const LockedPoll locked(poll_);
    browsing_ = false;
    freeBrowser();
}

// Expects no current client. On failure `client_` is null, and only the missing bus leads to
// another attempt; any other error goes to `clientFailed`, which arms no timer.
void AvahiSession::connectClient() {
    int error = AVAHI_OK;
    // NO_FAIL: without a daemon the client waits for one and uses it when it appears.
    client_ =
        avahi_client_new(avahi_threaded_poll_get(poll_), AVAHI_CLIENT_NO_FAIL, &Trampolines::client, this, &error);
    if (client_) return;
    if (error == AVAHI_ERR_NO_DAEMON) {
        // Not even a system bus to wait on: look again later.
        daemonMissing();
        reconnectSoon(kNoBusRetryMs);
    } else {
        clientFailed(QString::fromUtf8(avahi_strerror(error)));
    }
}

// One timer is created on first use and re-armed after that, so a second request moves the pending
// attempt instead of adding one. A delay of 0 still waits for the poll loop, and so runs after the
// current callback has returned.
void AvahiSession::reconnectSoon(int delayMs) {
    const AvahiPoll* api = avahi_threaded_poll_get(poll_);
    timeval due{};
    avahi_elapse_time(&due, static_cast<unsigned>(delayMs), 0);
    if (reconnectTimer_)
        api->timeout_update(reconnectTimer_, &due);
    else
        reconnectTimer_ = api->timeout_new(api, &due, &Trampolines::reconnectDue, this);
}

// The pointers must be nulled together with the client: `daemonRunning` and
// `registerAdvertisement` take null to mean that the new client needs its own browser and group.
// What was asked for is left untouched.
void AvahiSession::dropClient() {
    if (!client_) return;
    // Freeing the client frees its entry group, browser and resolvers.
    resolvers_.clear();
    browser_ = nullptr;
    group_ = nullptr;
    avahi_client_free(client_);
    client_ = nullptr;
}

AvahiSession::ClientCondition AvahiSession::clientCondition() const {
    // Checked before `client_`, because a failed start also leaves the client null and would
    // otherwise pass for a missing daemon that may still appear.
    if (!failure_.isEmpty()) return ClientCondition::failed;
    if (!client_) return ClientCondition::noDaemon;
    switch (avahi_client_get_state(client_)) {
    case AVAHI_CLIENT_S_RUNNING: return ClientCondition::running;
    case AVAHI_CLIENT_S_REGISTERING:
    case AVAHI_CLIENT_S_COLLISION: return ClientCondition::settling;
    case AVAHI_CLIENT_CONNECTING: return ClientCondition::noDaemon;
    case AVAHI_CLIENT_FAILURE: break;
    }
    return ClientCondition::noDaemon;  // disconnected: a new client is on its way
}

// Reads the client's last error, so call it right after the operation that failed.
QString AvahiSession::clientError() const {
    return QString::fromUtf8(avahi_strerror(client_ ? avahi_client_errno(client_) : AVAHI_ERR_NO_DAEMON));
}

// Avahi can report the running state before `avahi_client_new` has returned to `connectClient`.
// `client_` is therefore set first, as `daemonRunning` creates the group and browser from it.
void AvahiSession::clientStateChanged(AvahiClient* client, int state) {
    client_ = client;  // the first call comes from inside avahi_client_new
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING: daemonRunning(); break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The host name is being settled: withdraw, and register again once running.
        if (group_) avahi_entry_group_reset(group_);
        break;
    case AVAHI_CLIENT_CONNECTING: daemonMissing(); break;
    case AVAHI_CLIENT_FAILURE:
        if (avahi_client_errno(client) == AVAHI_ERR_DISCONNECTED) {
            // The daemon or the bus went away: a new client waits for them. Not freed
            // here, inside the client's own callback.
            daemonMissing();
            reconnectSoon(0);
        } else {
            clientFailed(clientError());
        }
        break;
    }
}

// Also runs when the daemon returns to running after settling its host name with the same client.
// The browser has survived that and is kept, while the advertisement, withdrawn meanwhile, is
// registered again. Clearing the flag lets a new failure be reported.
void AvahiSession::daemonRunning() {
    advertiseFailureReported_ = false;
    if (advertisement_) registerAdvertisement();
    if (browsing_ && !browser_) createBrowser();
}

// While there is no bus this runs at each retry, so a listener gets `waiting` about once a second;
// the advertising failure is held back by its flag. The resolvers are not freed here but by
// `dropClient`, after which a further call finds none and reports no service lost twice.
void AvahiSession::daemonMissing() {
    // What the daemon had found went with it.
    for (const auto& [key, resolver] : resolvers_) events_.serviceLost(browseGeneration_, key);
    if (browsing_) reportBrowserState(SyncDiscovery::BrowserState::waiting, kNoDaemonText);
    if (advertisement_) reportAdvertiseFailure(kNoDaemonAdvertiseText);
}

// Final for this session: nothing clears `failure_`, so each later `advertise` or `startBrowsing`
// reports it at once.
void AvahiSession::clientFailed(const QString& description) {
    failure_ = description;
    log::error(kDiscoveryLogTag, "Avahi client failed: " + description.toStdString());
    if (browsing_) reportBrowserState(SyncDiscovery::BrowserState::failed, description);
    if (advertisement_) reportAdvertiseFailure(description);
}

void AvahiSession::reportBrowserState(SyncDiscovery::BrowserState state, const QString& description) {
    events_.browserStateChanged(browseGeneration_, state, description);
}

// Needs a running client and `advertisement_` set. Success is silent; only failures are reported.
void AvahiSession::registerAdvertisement() {
    if (!group_) group_ = avahi_entry_group_new(client_, &Trampolines::group, this);
    if (!group_) {
        reportAdvertiseFailure(clientError());
        return;
    }
    // Empties a group that is being reused, so that the previous name or port is not published
    // beside the new one.
    avahi_entry_group_reset(group_);
    AvahiStringList* txt = txtList(advertisement_->txt);
    const AvahiIfIndex pinned = interfaceIndex(advertisement_->interfaceName);
    // Starts as a collision only to enter the loop. Attempt 0 uses the current name, so 32
    // attempts are that name and at most 31 alternatives; if all are taken, the collision is
    // reported as the failure.
    int result = AVAHI_ERR_COLLISION;
    for (int attempt = 0; attempt < kMaxNameAttempts && result == AVAHI_ERR_COLLISION; ++attempt) {
        if (attempt > 0) takeAlternativeName();
        result = avahi_entry_group_add_service_strlst(group_, pinned, AVAHI_PROTO_INET, AvahiPublishFlags(0),
                                                      advertisedName_.toUtf8().constData(), kServiceType, nullptr,
                                                      nullptr, advertisement_->port, txt);
    }
    avahi_string_list_free(txt);
    // Nothing is announced until the commit. This loop sees only clashes on this machine; a clash
    // on the network arrives later, in `groupStateChanged`.
    if (result == AVAHI_OK) result = avahi_entry_group_commit(group_);
    if (result != AVAHI_OK) reportAdvertiseFailure(QString::fromUtf8(avahi_strerror(result)));
}

void AvahiSession::groupStateChanged(int state) {
    switch (state) {
    case AVAHI_ENTRY_GROUP_COLLISION:
        // Another machine has the name on the network.
        takeAlternativeName();
        registerAdvertisement();
        break;
    case AVAHI_ENTRY_GROUP_FAILURE: reportAdvertiseFailure(clientError()); break;
    default: break;
    }
}

// Avahi counts upwards, so "desk" becomes "desk #2" and then "desk #3". Each call starts from the
// name in use, which is why repeated clashes move on instead of trying the same name again.
void AvahiSession::takeAlternativeName() {
    char* alternative = avahi_alternative_service_name(advertisedName_.toUtf8().constData());
    const QString taken = advertisedName_;
    advertisedName_ = QString::fromUtf8(alternative);
    // The string was allocated by Avahi and has to be released with its own function.
    avahi_free(alternative);
    log::line(kDiscoveryLogTag, log::format("the name \"%s\" is taken: advertising as \"%s\"",
                                            taken.toUtf8().constData(), advertisedName_.toUtf8().constData()));
}

// Reports once per `advertise` call or return of the daemon, which keeps the repeated retries from
// filling the log.
void AvahiSession::reportAdvertiseFailure(const QString& description) {
    if (advertiseFailureReported_) return;
    advertiseFailureReported_ = true;
    log::warning(kDiscoveryLogTag, "could not advertise this machine: " + description.toStdString());
    events_.advertiseFailed(advertiseGeneration_, description);
}

// Needs a running client and no current browser. The null domain selects the daemon's default one.
void AvahiSession::createBrowser() {
    browser_ = avahi_service_browser_new(client_, interfaceIndex(browseInterface_), AVAHI_PROTO_INET, kServiceType,
                                         nullptr, AvahiLookupFlags(0), &Trampolines::browser, this);
    if (browser_)
        reportBrowserState(SyncDiscovery::BrowserState::ready, QString());
    else
        reportBrowserState(SyncDiscovery::BrowserState::failed, clientError());
}

// Frees the resolvers one by one because the client lives on, unlike in `dropClient`. An entry is
// null where the resolver could not be created.
void AvahiSession::freeBrowser() {
    for (const auto& [key, resolver] : resolvers_)
        if (resolver) avahi_service_resolver_free(resolver);
    resolvers_.clear();
    if (browser_) avahi_service_browser_free(browser_);
    browser_ = nullptr;
}

void AvahiSession::serviceAppeared(int interfaceIndex, int protocol, const char* name, const char* type,
                                   const char* domain) {
    const AvahiServiceKey key{interfaceIndex, QString::fromUtf8(name)};
    // A second resolver for a known key would not get into the map, and nothing could free it
    // before the client goes.
    if (resolvers_.contains(key)) return;
    AvahiServiceResolver* resolver =
        avahi_service_resolver_new(client_, interfaceIndex, protocol, name, type, domain, AVAHI_PROTO_INET,
                                   AvahiLookupFlags(0), &Trampolines::resolver, this);
    if (!resolver)
        log::warning(kDiscoveryLogTag, log::format("cannot resolve the service \"%s\": %s",
                                                   log::outsideText(name).c_str(), clientError().toUtf8().constData()));
    // Stored even when null, so that `serviceRemoved` still finds the key and reports the service
    // lost.
    resolvers_.emplace(key, resolver);
}

// A key that is not in the map is ignored without an event. `key` must not refer to the map's own
// copy, since it is used after the entry is erased; the browser callback passes a temporary.
void AvahiSession::serviceRemoved(const AvahiServiceKey& key) {
    const auto found = resolvers_.find(key);
    if (found == resolvers_.end()) return;
    if (found->second) avahi_service_resolver_free(found->second);
    resolvers_.erase(found);
    events_.serviceLost(browseGeneration_, key);
}

void AvahiSession::serviceResolved(const AvahiServiceKey& key, const SyncBrowseResult& result) {
    events_.serviceResolved(browseGeneration_, key, result);
}

}  // namespace orvelo
