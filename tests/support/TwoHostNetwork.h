#pragma once

// Two hosts on one link, for tests of discovery between machines: two network namespaces
// joined by a veth pair, host A at 10.77.0.1/24 on "veth-a" and host B at 10.77.0.2/24 on
// "veth-b", each with its own system bus and an Avahi daemon allowed only on its veth end.
// The interfaces are made inside the namespaces, so the machine's own are never touched;
// the namespaces' names are unique to the object, so parallel tests never meet. The
// destructor stops the daemons by process id and deletes the namespaces. Plain C++.

#include "PrivateAvahiDaemon.h"

#include <memory>
#include <string>
#include <vector>

namespace orvelo::test {

class TwoHostNetwork {
public:
    enum class Host { a, b };

    TwoHostNetwork();
    ~TwoHostNetwork();
    TwoHostNetwork(const TwoHostNetwork&) = delete;
    TwoHostNetwork& operator=(const TwoHostNetwork&) = delete;

    // Why this machine cannot make it; empty when it can. Tests skip with it.
    static std::string unavailableReason();

    bool isRunning() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }

    static std::string address(Host host);
    static std::string interfaceName(Host host);
    // The value of DBUS_SYSTEM_BUS_ADDRESS that reaches the host's daemon.
    std::string busAddress(Host host) const;
    // Leads this process's system bus address to the host's daemon while the object lives
    // (TestSystemBus), as though the test ran on that host.
    void useBusOf(Host host);
    // The words that run a program on the host: in its namespace, with its bus.
    std::vector<std::string> commandOn(Host host) const;

    // Takes host A's end of the link down (B sees its carrier go), and back up.
    void cut();
    void restore();

private:
    bool makeNamespaces();
    std::string namespaceName(Host host) const;
    std::unique_ptr<PrivateAvahiDaemon>& daemon(Host host) { return host == Host::a ? daemonA_ : daemonB_; }

    std::string folder_;
    std::string namePrefix_;
    bool namespacesMade_ = false;
    bool busLinked_ = false;
    std::string failure_;
    std::unique_ptr<PrivateAvahiDaemon> daemonA_;
    std::unique_ptr<PrivateAvahiDaemon> daemonB_;
};

}  // namespace orvelo::test
