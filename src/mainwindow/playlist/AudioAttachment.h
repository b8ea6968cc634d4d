#pragma once

// Attaching the audio row directly below a still image to it, so the two play as one clip.

#include "mainwindow/playlist/PlaylistColumnServices.h"

namespace orvelo {

// An audio row below a still image that is not hidden in a collapsed folder.
bool canAttachToPrev(const PlaylistManager& playlist, int index);
// Attaching takes the still's folder; detaching keeps the folder. Requests the rule
// refuses do nothing. Undo "Attach Audio" or "Detach Audio".
void setAudioAttachment(const PlaylistColumnServices& services, int index, bool attached);

}  // namespace orvelo
