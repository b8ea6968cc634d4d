/*
 * Blocks web pages when the effective user is root and the sandbox is still on; either environment
 * variable that turns the sandbox off lifts the block.
 */
#include "web/WebRenderingAvailability.h"

#include <unistd.h>

namespace orvelo {

std::optional<QString> webRenderingBlocker() {
    const bool sandboxOff = qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == u"1" ||
                            qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(u"--no-sandbox");
    if (geteuid() == 0 && !sandboxOff)
        return QStringLiteral(
            "Web pages cannot be shown: the web engine's sandbox does not run as root. Start "
            "ORVELO as a normal user.");
    return std::nullopt;
}

}  // namespace orvelo
