/*
 * Starts a private daemon in a temporary folder and links the test process's system bus to it. A
 * failed start leaves an object whose isRunning is false and whose failure gives the reason.
 */
#include "AvahiOnLoopback.h"

#include "TestSystemBus.h"

#include <unistd.h>
#include <filesystem>

namespace orvelo::test {

std::string AvahiOnLoopback::unavailableReason() {
    const std::vector<std::string> missing = PrivateAvahiDaemon::missingPrograms();
    if (!missing.empty()) return "not installed: " + missing.front();
    if (::geteuid() != 0) return "making network namespaces needs root";
    return {};
}

AvahiOnLoopback::AvahiOnLoopback() {
    testSystemBus::address();  // before this process's first client
    std::string pattern = (std::filesystem::temp_directory_path() / "orvelo-avahi-XXXXXX").string();
    // mkdtemp fills in the pattern in place. Returning here leaves daemon_ null, which failure
    // takes to mean that the folder could not be made.
    if (!::mkdtemp(pattern.data())) return;
    folder_ = pattern;
    daemon_ = std::make_unique<PrivateAvahiDaemon>(
        folder_, PrivateAvahiDaemon::Placement{{"unshare", "--mount", "--net"},
                                               "ip link set lo up && ip link set lo multicast on",
                                               "lo",
                                               "orvelo-loopback"});
    if (daemon_->isRunning()) testSystemBus::linkTo(daemon_->busSocketPath());
}

AvahiOnLoopback::~AvahiOnLoopback() {
    // Undoes the constructor backwards: the link goes before the daemon it leads to, and the
    // daemon before its folder.
    if (isRunning()) testSystemBus::unlink();
    daemon_.reset();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::string AvahiOnLoopback::failure() const {
    if (!daemon_) return "cannot make a folder for the daemons";
    return daemon_->failure();
}

}  // namespace orvelo::test
