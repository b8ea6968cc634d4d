#pragma once

// Finding the peer on the local network: this machine's sync service advertised under a
// name with its TXT record, and the services of that type that others advertise. Every
// call and every callback belongs to the thread the object was made on (the link's
// thread); an implementation whose platform calls back on a thread of its own posts the
// callbacks there.

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvelo {

// One service found by browsing, resolved to an address.
struct SyncBrowseResult {
    // The printable identity of the service on its interface: "<name>@<interface>"; a
    // result keeps it for as long as the service is found there.
    QString endpointDescription;
    QString host;  // numeric address text, without a zone
    quint16 port = 0;
    // The TXT record as key and value texts, in record order; none when the service
    // carries no TXT record.
    std::optional<std::vector<std::pair<QString, QString>>> txt;

    // The value of a TXT key; none when the key or the record is absent.
    std::optional<QString> txtValue(const QString& key) const;

    bool operator==(const SyncBrowseResult&) const = default;
};

class SyncDiscovery {
public:
    enum class BrowserState {
        waiting,  // the platform cannot browse yet (no daemon, no permission); may recover
        ready,
        failed,  // gave up; the text says why
    };

    struct Callbacks {
        // The whole current result set, after every change.
        std::function<void(const std::vector<SyncBrowseResult>&)> resultsChanged;
        // The browser's state with the platform's description of why (empty when ready).
        std::function<void(BrowserState, const QString& description)> browserStateChanged;
        // The advertisement could not be registered (no daemon, a name clash it could not
        // resolve); the description says why.
        std::function<void(const QString& description)> advertiseFailed;
    };

    virtual ~SyncDiscovery() = default;

    virtual void setCallbacks(Callbacks callbacks) = 0;

    // Advertises the service "_orvelo-sync._tcp" in the default domain on the port, replacing
    // any earlier advertisement. interfaceName pins it to that interface ("" = every one).
    virtual void advertise(const QString& serviceName, quint16 port,
                           const std::vector<std::pair<QString, QString>>& txt, const QString& interfaceName) = 0;
    virtual void stopAdvertising() = 0;

    // Browses for the service type, resolving each service found; interfaceName as above.
    virtual void startBrowsing(const QString& interfaceName) = 0;
    virtual void stopBrowsing() = 0;
    virtual bool isBrowsing() const = 0;
};

}  // namespace orvelo
