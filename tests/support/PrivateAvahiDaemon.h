#pragma once

// A D-Bus system bus of the test's own and an Avahi daemon on it, allowed on one interface
// of a network namespace: the daemon runs in a mount namespace of its own too, so that its
// fixed pid file (/run/avahi-daemon) never meets a daemon already running. The bus lives
// in the given folder; both are stopped by process id with the object. Plain C++.

#include "SpawnedProcess.h"

#include <string>
#include <vector>

namespace orvelo::test {

class PrivateAvahiDaemon {
public:
    struct Placement {
        // The words that start a program in the daemon's network namespace and a mount
        // namespace of its own, e.g. {"unshare", "--mount", "--net"}.
        std::vector<std::string> namespaceCommand;
        // Shell commands run there first (bringing the interface up).
        std::string setup;
        std::string interfaceName;
        std::string hostName;
    };

    PrivateAvahiDaemon(const std::string& folder, const Placement& placement);
    ~PrivateAvahiDaemon() { stop(); }
    PrivateAvahiDaemon(const PrivateAvahiDaemon&) = delete;
    PrivateAvahiDaemon& operator=(const PrivateAvahiDaemon&) = delete;

    // The programs it needs that are not installed, by name; empty when all are there.
    static std::vector<std::string> missingPrograms();

    bool isRunning() const { return failure_.empty(); }
    // Why it is not running, with the daemons' output; empty while it runs.
    const std::string& failure() const { return failure_; }
    const std::string& busSocketPath() const { return busSocketPath_; }
    // The value of DBUS_SYSTEM_BUS_ADDRESS that reaches this daemon.
    std::string busAddress() const { return "unix:path=" + busSocketPath_; }

    void stop();

private:
    bool startBus(const std::string& folder);
    bool startAvahi(const std::string& folder, const Placement& placement);

    std::string busSocketPath_;
    std::string failure_;
    SpawnedProcess bus_;
    SpawnedProcess avahi_;
};

}  // namespace orvelo::test
