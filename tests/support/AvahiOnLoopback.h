#pragma once

// An Avahi daemon of the test's own on a loopback interface, with its own system bus, for
// tests of discovery on one machine. The daemon runs in a network namespace of its own
// whose only interface is its loopback (with multicast on), so it never sees the machine's
// network, a daemon already running, or another test's daemon; the test process reaches it
// through its bus, to which the process's system bus address leads while the object lives
// (TestSystemBus). Plain C++.

#include "PrivateAvahiDaemon.h"

#include <memory>
#include <string>

namespace orvelo::test {

class AvahiOnLoopback {
public:
    AvahiOnLoopback();
    ~AvahiOnLoopback();
    AvahiOnLoopback(const AvahiOnLoopback&) = delete;
    AvahiOnLoopback& operator=(const AvahiOnLoopback&) = delete;

    // Why this machine cannot run it (a program missing, no right to make namespaces);
    // empty when it can. Tests skip with it.
    static std::string unavailableReason();

    bool isRunning() const { return daemon_ && daemon_->isRunning(); }
    std::string failure() const;

private:
    std::string folder_;
    std::unique_ptr<PrivateAvahiDaemon> daemon_;
};

}  // namespace orvelo::test
