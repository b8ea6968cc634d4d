/*
 * Builds the window's transport controllers from one shared context, passing the earlier ones by
 * reference into those that depend on them.
 */
#include "mainwindow/TransportControllers.h"

#include "mainwindow/PlaylistViewState.h"

namespace orvelo {

// Members initialise in the struct's declaration order, whatever this list says, so a controller
// must be declared after those it dereferences here.
TransportControllers::TransportControllers(TransportContext context, RelocationPresenter relocation)
    : preloader(std::make_unique<FollowTargetPreloader>(context)),
      shuttle(std::make_unique<ShuttleController>(context)),
      endOfClip(std::make_unique<EndOfClipHandler>(context, *preloader, *shuttle)),
      loader(std::make_unique<ClipLoader>(context, *preloader, *endOfClip)),
      observers(std::make_unique<LoadObservers>(context, *loader, *preloader)),
      playPause(std::make_unique<PlayPauseController>(context, *shuttle, *preloader)),
      navigator(std::make_unique<ClipNavigator>(context, *loader, *preloader, *playPause)),
      activation(std::make_unique<ActivationController>(context, *preloader, std::move(relocation))),
      autoMode(std::make_unique<AutoModeController>(context)),
      scrubFollower(std::make_unique<ScrubFrameFollower>(context.state, context.player, context.playlist)) {
    // The loader's constructor needs the handler, so the handler can receive the loader no earlier
    // than here.
    endOfClip->setFallbackLoader(*loader);
}

}  // namespace orvelo
