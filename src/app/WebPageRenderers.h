#pragma once

// Gives the player's web-row coordinator its renderers on the web engine, over the
// application's own browsing profile, made on the first web row that plays.

namespace orvelo {

class VideoPlayer;

void installWebPageRenderers(VideoPlayer& player);

}  // namespace orvelo
