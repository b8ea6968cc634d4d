#include "mainwindow/transport/EndOfClipHandler.h"

#include "log/Log.h"
#include "model/PlaylistManager.h"

namespace orvelo {

void EndOfClipHandler::handleVideoEnded() {
    log::line("CALLBACK", log::format("Clip at index %d ended", context_.playlist.currentIndex()));
}

}  // namespace orvelo
