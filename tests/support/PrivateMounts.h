#pragma once

// The test process enters a mount namespace of its own before main (a user namespace too when
// it does not run as root), so the file systems its tests mount are seen by nothing outside
// it and a crashed test leaves none behind.

#include <QString>

namespace orvelo::test {

// Empty when the process may mount; otherwise why it may not.
const QString& privateMountsError();

}  // namespace orvelo::test
