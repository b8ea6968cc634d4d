#pragma once

// Every transport controller of one window, built over one context and hooked to each
// other in the one order that works: the pre-roller first, the end-of-clip handler before
// the loader that falls back on it. Members go in reverse, so the pre-roll worker drains
// before the player its context names. The window and the transport tests both build this.

#include "mainwindow/playlist/RelocationDialog.h"
#include "mainwindow/transport/ActivationController.h"
#include "mainwindow/transport/AutoModeController.h"
#include "mainwindow/transport/ClipLoader.h"
#include "mainwindow/transport/ClipNavigator.h"
#include "mainwindow/transport/EndOfClipHandler.h"
#include "mainwindow/transport/FollowTargetPreloader.h"
#include "mainwindow/transport/LoadObservers.h"
#include "mainwindow/transport/PlayPauseController.h"
#include "mainwindow/transport/ScrubFrameFollower.h"
#include "mainwindow/transport/ShuttleController.h"
#include "mainwindow/transport/TransportContext.h"

#include <memory>

namespace orvelo {

struct TransportControllers {
    TransportControllers(TransportContext context, RelocationPresenter relocation);

    std::unique_ptr<FollowTargetPreloader> preloader;
    std::unique_ptr<ShuttleController> shuttle;
    std::unique_ptr<EndOfClipHandler> endOfClip;
    std::unique_ptr<ClipLoader> loader;
    std::unique_ptr<LoadObservers> observers;
    std::unique_ptr<PlayPauseController> playPause;
    std::unique_ptr<ClipNavigator> navigator;
    std::unique_ptr<ActivationController> activation;
    std::unique_ptr<AutoModeController> autoMode;
    std::unique_ptr<ScrubFrameFollower> scrubFollower;
};

}  // namespace orvelo
