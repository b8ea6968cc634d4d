/*
 * Gives the player's web renderer a factory that makes a page renderer for the target it is
 * handed. Whether web rendering is blocked is decided once, at installation; if so, the factory
 * yields null instead.
 */
#include "app/WebPageRenderers.h"

#include <QStandardPaths>
#include <QWebEngineProfile>

#include <memory>
#include <utility>

#include "log/Log.h"
#include "player/VideoPlayer.h"
#include "web/WebPageProfile.h"
#include "web/WebPageRenderer.h"
#include "web/WebRenderCoordinator.h"
#include "web/WebRenderingAvailability.h"

namespace orvelo {

void installWebPageRenderers(VideoPlayer& player) {
    if (std::optional<QString> blocker = webRenderingBlocker()) {
        player.webRenderer().setRendererFactory(
            [blocker = *blocker, reported = false](const WebRenderTarget&) mutable -> std::unique_ptr<WebRowRenderer> {
                // The flag lives in the mutable lambda, so repeated calls log the reason once.
                if (!std::exchange(reported, true)) log::error("WEB", qPrintable(blocker));
                return nullptr;
            });
        return;
    }
    // The player is captured by reference and must outlive the factory. The profile is kept
    // between calls, so later renderers reuse the first one's.
    player.webRenderer().setRendererFactory(
        [&player, profile = std::shared_ptr<QWebEngineProfile>()](const WebRenderTarget& target) mutable {
            if (!profile)
                profile = makeWebPageProfile(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
            return std::unique_ptr<WebRowRenderer>(
                std::make_unique<WebPageRenderer>(target, player, player.liveSynthGate(), profile));
        });
}

}  // namespace orvelo
