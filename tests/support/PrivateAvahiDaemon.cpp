#include "PrivateAvahiDaemon.h"

#include "Patience.h"

#include <unistd.h>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace orvelo::test {
namespace {

using namespace std::chrono_literals;

// The system bus's own rules would let only root or "avahi" own Avahi's name and need the
// launch helper; this bus lets its one daemon and the test do anything, and still reads
// the installed policies as a real system bus does.
constexpr const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
  <includedir>/usr/share/dbus-1/system.d</includedir>
</busconfig>
)";

// Only the one interface, IPv4, nothing published but what clients ask for, and a rate
// limit no test reaches.
constexpr const char* kAvahiConfig = R"([server]
host-name=@HOST@
allow-interfaces=@INTERFACE@
use-ipv4=yes
use-ipv6=no
use-iff-running=yes
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
publish-addresses=yes
[reflector]
enable-reflector=no
)";

// Its pid file and socket go to a tmpfs over /run/avahi-daemon (or over /run where that
// folder does not exist), seen only in the daemon's mount namespace.
constexpr const char* kPrivateRunFolder =
    "if [ -d /run/avahi-daemon ]; then mount -t tmpfs tmpfs /run/avahi-daemon;"
    " else mount -t tmpfs tmpfs /run && mkdir /run/avahi-daemon; fi";

// The words that make a daemon die with the test process, so that even a test that aborts
// (a sanitizer's halt) leaves no daemon behind.
std::vector<std::string> diesWithTheTest(std::vector<std::string> command) {
    command.insert(command.begin(), {"setpriv", "--pdeathsig", "KILL"});
    return command;
}

std::string replaced(std::string text, const std::string& placeholder, const std::string& value) {
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

// Waits until ready() says so, for at most kPatience; false when the process ends first.
bool waitUntil(SpawnedProcess& process, const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) return true;
        if (process.hasExited()) return false;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

}  // namespace

std::vector<std::string> PrivateAvahiDaemon::missingPrograms() {
    std::vector<std::string> missing;
    for (const char* program : {"dbus-daemon", "avahi-daemon", "unshare", "ip", "mount", "sh", "setpriv"})
        if (!programInstalled(program)) missing.emplace_back(program);
    return missing;
}

PrivateAvahiDaemon::PrivateAvahiDaemon(const std::string& folder, const Placement& placement) {
    if (startBus(folder)) startAvahi(folder, placement);
}

bool PrivateAvahiDaemon::startBus(const std::string& folder) {
    busSocketPath_ = folder + "/system_bus_socket";
    const std::string& socket = busSocketPath_;
    const std::string config = folder + "/bus.conf";
    const std::string log = folder + "/dbus-daemon.log";
    std::ofstream(config) << replaced(kBusConfig, "@SOCKET@", socket);
    if (!bus_.start(diesWithTheTest({"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"}), {}, log)) {
        failure_ = "cannot start dbus-daemon";
        return false;
    }
    if (waitUntil(bus_, [&] { return unixSocketAccepts(socket); })) return true;
    failure_ = "dbus-daemon did not start; its output:\n" + fileText(log);
    stop();
    return false;
}

bool PrivateAvahiDaemon::startAvahi(const std::string& folder, const Placement& placement) {
    const std::string config = folder + "/avahi-daemon.conf";
    const std::string log = folder + "/avahi-daemon.log";
    std::ofstream(config) << replaced(replaced(kAvahiConfig, "@HOST@", placement.hostName), "@INTERFACE@",
                                      placement.interfaceName);
    std::string script = placement.setup.empty() ? std::string() : placement.setup + " && ";
    script +=
        std::string(kPrivateRunFolder) + " && exec avahi-daemon --no-drop-root --no-chroot --no-rlimits -f " + config;
    std::vector<std::string> command = placement.namespaceCommand;
    command.insert(command.end(), {"sh", "-c", script});
    if (!avahi_.start(diesWithTheTest(command), {"DBUS_SYSTEM_BUS_ADDRESS=" + busAddress()}, log)) {
        failure_ = "cannot start avahi-daemon";
        stop();
        return false;
    }
    if (waitUntil(avahi_, [&] { return fileText(log).find("Server startup complete") != std::string::npos; }))
        return true;
    failure_ = "avahi-daemon did not start; its output:\n" + fileText(log);
    stop();
    return false;
}

void PrivateAvahiDaemon::stop() {
    avahi_.stop();
    bus_.stop();
}

}  // namespace orvelo::test
