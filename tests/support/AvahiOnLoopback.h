#pragma once

// An Avahi daemon of the test's own on a loopback interface, with its own system bus, for
// tests of discovery on one machine. The daemon runs in a network namespace of its own
// whose only interface is its loopback (with multicast on), so it never sees the machine's
// network, a daemon already running, or another test's daemon; the test reaches it through
// its bus, whose address DBUS_SYSTEM_BUS_ADDRESS names while the object lives. Plain C++.

#include "PrivateAvahiDaemon.h"

#include <memory>
#include <optional>
#include <string>

namespace orvelo::test {

class AvahiOnLoopback {
public:
    // folder: where the bus's socket goes ("<folder>/system_bus_socket"), for a test that
    // names the address before the daemon starts; a temporary folder when empty.
    explicit AvahiOnLoopback(const std::string& folder = {});
    ~AvahiOnLoopback();
    AvahiOnLoopback(const AvahiOnLoopback&) = delete;
    AvahiOnLoopback& operator=(const AvahiOnLoopback&) = delete;

    // Why this machine cannot run it (a program missing, no right to make namespaces);
    // empty when it can. Tests skip with it.
    static std::string unavailableReason();

    bool isRunning() const { return daemon_ && daemon_->isRunning(); }
    std::string failure() const;
    const std::string& busAddress() const { return daemon_->busAddress(); }

private:
    std::string folder_;
    bool ownsFolder_ = false;
    std::unique_ptr<PrivateAvahiDaemon> daemon_;
    std::optional<std::string> previousBusAddress_;
};

}  // namespace orvelo::test
