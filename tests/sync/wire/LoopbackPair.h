#pragma once

// Two ends of one real TCP connection over 127.0.0.1, as descriptors a test hands to the
// sockets of its choice on the threads of its choice.

#include <QtGlobal>

#include <utility>

namespace orvelo::test {

// The connecting end first; both blocking descriptors the caller now owns.
std::pair<qintptr, qintptr> loopbackTcpPair();

}  // namespace orvelo::test
