#include "AvahiOnLoopback.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

namespace orvelo::test {

std::string AvahiOnLoopback::unavailableReason() {
    const std::vector<std::string> missing = PrivateAvahiDaemon::missingPrograms();
    if (!missing.empty()) return "not installed: " + missing.front();
    if (::geteuid() != 0) return "making network namespaces needs root";
    return {};
}

AvahiOnLoopback::AvahiOnLoopback(const std::string& folder) : folder_(folder) {
    if (folder_.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvelo-avahi-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        folder_ = pattern;
        ownsFolder_ = true;
    }
    daemon_ = std::make_unique<PrivateAvahiDaemon>(
        folder_, PrivateAvahiDaemon::Placement{{"unshare", "--mount", "--net"},
                                               "ip link set lo up && ip link set lo multicast on",
                                               "lo",
                                               "orvelo-loopback"});
    if (!daemon_->isRunning()) return;
    if (const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) previousBusAddress_ = previous;
    // Left alone when it already names this bus: a client may be reading it on its thread.
    if (previousBusAddress_ != daemon_->busAddress())
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", daemon_->busAddress().c_str(), 1);
}

AvahiOnLoopback::~AvahiOnLoopback() {
    if (isRunning() && previousBusAddress_ != daemon_->busAddress()) {
        if (previousBusAddress_)
            ::setenv("DBUS_SYSTEM_BUS_ADDRESS", previousBusAddress_->c_str(), 1);
        else
            ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    daemon_.reset();
    if (ownsFolder_) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::string AvahiOnLoopback::failure() const {
    if (!daemon_) return "cannot make a folder for the daemons";
    return daemon_->failure();
}

}  // namespace orvelo::test
