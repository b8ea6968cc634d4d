#include "mainwindow/playlist/RowReset.h"

#include "mainwindow/playlist/DefaultDisplayName.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"

namespace orvelo {

PlaylistItem resetItem(const PlaylistItem& item) {
    PlaylistItem reset = item;
    reset.inFrame = std::nullopt;
    reset.outFrame = std::nullopt;
    reset.startInBlack = false;
    reset.isLooping = item.kind == PlaylistItemKind::web;
    reset.autoplayNext = false;
    reset.autoplayFirst = false;
    reset.gainDB = 0.0;
    reset.bookmarks.clear();
    reset.transitionType = TransitionType::none;
    reset.transitionSeconds = 1.0;
    reset.transitionDirection = TransitionDirection::left;
    reset.transitionColorHex = QStringLiteral("000000");
    reset.ftbInSeconds = 0.0;
    reset.ftbOutSeconds = 0.0;
    reset.audioLinkedToPrev = false;
    reset.clipMuted = false;
    reset.triggerTC = std::nullopt;
    reset.displayName = defaultDisplayName(item);
    return reset;
}

void resetClip(const PlaylistColumnServices& services, const PlaylistItem& item) {
    const PlaylistItem reset = resetItem(item);
    services.playlist.updateItem(reset, QStringLiteral("Reset Clip"));
    services.project.setHasUnsavedChanges(true);
    const auto current = services.playlist.currentItem();
    if (current && current->id == item.id) {
        if (services.transport.applyLoopMode) services.transport.applyLoopMode(reset);
        services.player.setClipGain(0.0);
        services.player.setOutgoingTransition(TransitionType::none, 0.0, TransitionDirection::left, 0);
        if (item.startInBlack) services.player.clearCueBlack();
    }
    if (services.transport.refreshAutoNextPreload) services.transport.refreshAutoNextPreload();
}

}  // namespace orvelo
