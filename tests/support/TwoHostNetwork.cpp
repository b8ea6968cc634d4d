/*
 * Builds two network namespaces joined by a veth pair and starts one daemon with its own bus in
 * each. Construction stops at the first failure and keeps its text, which is also what tells
 * callers whether the network runs. The destructor goes by the flags and the folder name, so it
 * can clean up after a construction that stopped halfway.
 */
#include "TwoHostNetwork.h"

#include "TestSystemBus.h"

#include <unistd.h>
#include <atomic>
#include <filesystem>

namespace orvelo::test {
namespace {

std::string commandFailure(const std::vector<std::string>& command, const CommandResult& result) {
    std::string text;
    for (const std::string& word : command) text += word + " ";
    return text + "failed: " + result.output;
}

}  // namespace

std::string TwoHostNetwork::unavailableReason() {
    const std::vector<std::string> missing = PrivateAvahiDaemon::missingPrograms();
    if (!missing.empty()) return "not installed: " + missing.front();
    if (::geteuid() != 0) return "making network namespaces needs root";
    return {};
}

TwoHostNetwork::TwoHostNetwork() {
    testSystemBus::address();  // before this process's first client
    // The process id separates parallel test processes and the counter separates objects within
    // one: process 4321 gets "orvelo-4321-0-" first, then "orvelo-4321-1-".
    static std::atomic<int> madeInThisProcess{0};
    namePrefix_ = "orvelo-" + std::to_string(::getpid()) + "-" + std::to_string(madeInThisProcess++) + "-";
    std::string pattern = (std::filesystem::temp_directory_path() / "orvelo-twohosts-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        failure_ = "cannot make a folder for the daemons";
        return;
    }
    folder_ = pattern;
    if (!makeNamespaces()) return;
    // If host A's daemon fails, host B's is never made and its pointer stays null.
    for (Host host : {Host::a, Host::b}) {
        const std::string folder = folder_ + (host == Host::a ? "/a" : "/b");
        std::filesystem::create_directory(folder);
        daemon(host) = std::make_unique<PrivateAvahiDaemon>(
            folder, PrivateAvahiDaemon::Placement{{"ip", "netns", "exec", namespaceName(host)},
                                                  {},
                                                  interfaceName(host),
                                                  host == Host::a ? "orvelo-host-a" : "orvelo-host-b"});
        if (!daemon(host)->isRunning()) {
            failure_ = daemon(host)->failure();
            return;
        }
    }
}

TwoHostNetwork::~TwoHostNetwork() {
    // The link goes first, so this process's bus address does not lead to a stopped bus. The
    // daemons go before the namespaces, because a process inside a namespace keeps it alive after
    // its name is deleted.
    if (busLinked_) testSystemBus::unlink();
    daemonA_.reset();
    daemonB_.reset();
    if (namespacesMade_)
        for (Host host : {Host::a, Host::b}) runCommand({"ip", "netns", "delete", namespaceName(host)});
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool TwoHostNetwork::makeNamespaces() {
    const std::string a = namespaceName(Host::a);
    const std::string b = namespaceName(Host::b);
    const std::vector<std::vector<std::string>> steps = {
        {"ip", "netns", "add", a},
        {"ip", "netns", "add", b},
        // Made inside the namespaces: nothing appears among the machine's interfaces.
        {"ip", "link", "add", interfaceName(Host::a), "netns", a, "type", "veth", "peer", "name",
         interfaceName(Host::b), "netns", b},
        {"ip", "-n", a, "address", "add", address(Host::a) + "/24", "dev", interfaceName(Host::a)},
        {"ip", "-n", b, "address", "add", address(Host::b) + "/24", "dev", interfaceName(Host::b)},
        {"ip", "-n", a, "link", "set", "lo", "up"},
        {"ip", "-n", b, "link", "set", "lo", "up"},
        {"ip", "-n", a, "link", "set", interfaceName(Host::a), "up"},
        {"ip", "-n", b, "link", "set", interfaceName(Host::b), "up"},
    };
    for (const auto& step : steps) {
        const CommandResult result = runCommand(step);
        // Only the two "ip netns add" steps have "netns" as their second word. The flag is set
        // from the first success on, so a later failure still gets both names deleted; deleting
        // one that was not made just fails, and that result is ignored.
        if (step[1] == "netns" && result.exitCode == 0) namespacesMade_ = true;
        if (result.exitCode != 0) {
            failure_ = commandFailure(step, result);
            return false;
        }
    }
    return true;
}

std::string TwoHostNetwork::namespaceName(Host host) const { return namePrefix_ + (host == Host::a ? "a" : "b"); }

// Both addresses lie in the same /24, so the hosts reach each other without a route.
std::string TwoHostNetwork::address(Host host) { return host == Host::a ? "10.77.0.1" : "10.77.0.2"; }

std::string TwoHostNetwork::interfaceName(Host host) { return host == Host::a ? "veth-a" : "veth-b"; }

// Needs the host's daemon to exist, so call it, useBusOf and commandOn only while isRunning() is
// true.
std::string TwoHostNetwork::busAddress(Host host) const {
    return (host == Host::a ? daemonA_ : daemonB_)->busAddress();
}

void TwoHostNetwork::useBusOf(Host host) {
    testSystemBus::linkTo(daemon(host)->busSocketPath());
    busLinked_ = true;
}

std::vector<std::string> TwoHostNetwork::commandOn(Host host) const {
    return {"ip", "netns", "exec", namespaceName(host), "env", "DBUS_SYSTEM_BUS_ADDRESS=" + busAddress(host)};
}

// Only A's end changes. Its IPv4 address stays configured while the link is down, so restore() has
// nothing to add again.
void TwoHostNetwork::cut() {
    runCommand({"ip", "-n", namespaceName(Host::a), "link", "set", interfaceName(Host::a), "down"});
}

void TwoHostNetwork::restore() {
    runCommand({"ip", "-n", namespaceName(Host::a), "link", "set", interfaceName(Host::a), "up"});
}

}  // namespace orvelo::test
