#pragma once

// The one D-Bus system bus address of this test process. The D-Bus library reads
// DBUS_SYSTEM_BUS_ADDRESS once per process, so a test process that starts and stops buses
// of its own keeps one fixed socket path (a link in a folder of the process) and points it
// at the bus in use; with no bus linked there, the process sees no system bus at all.
// Plain C++.

#include <string>

namespace orvelo::test::testSystemBus {

// Sets DBUS_SYSTEM_BUS_ADDRESS to the fixed path on the first call; call before any
// D-Bus client of this process connects.
const std::string& address();

// Points the fixed path at a bus's socket, or at nothing.
void linkTo(const std::string& socketPath);
void unlink();

}  // namespace orvelo::test::testSystemBus
