#pragma once

// This machine's addresses and names as the countdown page server sees them.

#include <QStringList>

namespace orvelo {

// Every up, non-loopback IPv4 address, in the system's interface order, without repeats.
QStringList countdownPageAddresses();

// What a browser may name this machine by in a Host header: every address of every
// interface (IPv6 ones in brackets), "localhost" and the host name (alone, with ".local"
// and with the machine's domain).
QStringList countdownHostNames();

}  // namespace orvelo
