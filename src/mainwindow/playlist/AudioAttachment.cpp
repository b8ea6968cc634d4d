/*
 * Decides whether an audio row may be tied to the still image above it, and applies or removes
 * that tie as one playlist edit followed by the transport's refresh hooks.
 */
#include "mainwindow/playlist/AudioAttachment.h"

#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"

namespace orvelo {

bool canAttachToPrev(const PlaylistManager& playlist, int index) {
    // Index 0 has no row above; this test must come first because the next line reads index - 1.
    if (index <= 0 || !playlist.namesRow(index)) return false;
    const PlaylistItem& above = playlist.items()[index - 1];
    return playlist.items()[index].isAudioItem() && above.isStillItem() && !playlist.isRowHidden(index - 1);
}

void setAudioAttachment(const PlaylistColumnServices& services, int index, bool attached) {
    PlaylistManager& playlist = services.playlist;
    if (!playlist.namesRow(index) || !playlist.items()[index].isAudioItem()) return;
    // Only attaching needs a fitting row above, so a row can still be detached after its still has
    // moved away.
    if (attached && !canAttachToPrev(playlist, index)) return;
    PlaylistItem edited = playlist.items()[index];
    edited.audioLinkedToPrev = attached;
    if (attached) edited.groupID = playlist.items()[index - 1].groupID;
    playlist.updateItem(edited, attached ? QStringLiteral("Attach Audio") : QStringLiteral("Detach Audio"));
    services.project.setHasUnsavedChanges(true);
    // Both hooks are optional, and they run after updateItem() so that they find the changed row
    // in the list.
    if (services.transport.refreshAutoNextPreload) services.transport.refreshAutoNextPreload();
    if (services.transport.rebindLoadedLinkedAudioIfNeeded) services.transport.rebindLoadedLinkedAudioIfNeeded();
}

}  // namespace orvelo
