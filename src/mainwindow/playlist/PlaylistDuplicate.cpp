/*
 * Builds copies of playlist rows and inserts them as one block. Clips and folder members go
 * through the same copier, which gives a new id and drops what belongs to the original's place in
 * the list. The callers then choose the folder, the position and the undo text, and finish by
 * marking the project modified and re-aiming the preload.
 */
#include "mainwindow/playlist/PlaylistDuplicate.h"

#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"

#include <QFileInfo>

namespace orvelo {

namespace {

// The copy can change what plays after the current row, so the preload is re-aimed.
void afterDuplicate(const PlaylistColumnServices& services) {
    services.project.setHasUnsavedChanges(true);
    if (services.transport.refreshAutoNextPreload) services.transport.refreshAutoNextPreload();
}

}  // namespace

PlaylistItem duplicatedClipItem(const PlaylistItem& source, const std::optional<QUuid>& groupID) {
    PlaylistItem copy = source;
    copy.id = QUuid::createUuid();
    if (source.kind == PlaylistItemKind::web) {
        // A web row's url is made from its own id, so this has to follow the new id; the page's
        // address travels in webURLString.
        copy.url = PlaylistItem::webRowURL(copy.id);
        copy.filename = QFileInfo(copy.url.path()).fileName();
        copy.webURLString = source.webURLString.value_or(QString());
    } else {
        copy.webURLString = std::nullopt;
    }
    copy.groupID = groupID;
    copy.isCollapsed = false;
    copy.triggerTC = std::nullopt;
    copy.audioLinkedToPrev = false;
    return copy;
}

void duplicateSelectedClip(const PlaylistColumnServices& services) {
    const PlaylistManager& playlist = services.playlist;
    const int selected = playlist.selectedIndex();
    if (playlist.selectedIndices().size() > 1 || !playlist.namesRow(selected)) return;
    const PlaylistItem& row = playlist.items()[selected];
    if (row.isFolder()) return;
    duplicateClip(services, selected, row);
}

void duplicateClip(const PlaylistColumnServices& services, int index, const PlaylistItem& item) {
    PlaylistManager& playlist = services.playlist;
    if (!playlist.namesRow(index) || item.isFolder()) return;
    // A still at 4 with its audio at 5 gives 6, so the copy does not come between them; a clip at
    // 4 without audio gives 5.
    const int at = playlist.attachedAudioIndex(index).value_or(index) + 1;
    playlist.insertCopies(at, {duplicatedClipItem(item, item.groupID)}, QStringLiteral("Duplicate Clip"));
    afterDuplicate(services);
}

void duplicateFolder(const PlaylistColumnServices& services, int index, const PlaylistItem& item) {
    PlaylistManager& playlist = services.playlist;
    if (!playlist.namesRow(index) || !item.isFolder()) return;
    const QList<int> members = playlist.memberIndices(item.id);

    // Created before the members because its new id becomes their groupID.
    PlaylistItem folder = PlaylistItem::folderNamed(item.displayName);
    folder.isCollapsed = item.isCollapsed;
    QList<PlaylistItem> block{folder};
    for (const int member : members) {
        const PlaylistItem& source = playlist.items()[member];
        PlaylistItem copy = duplicatedClipItem(source, folder.id);
        // An attached audio row stays attached to the copy of its still.
        copy.audioLinkedToPrev = source.audioLinkedToPrev;
        block.append(std::move(copy));
    }
    // A folder at 2 whose last member is at 5 gives 6; an empty folder at 2 gives 3.
    const int at = (members.isEmpty() ? index : members.last()) + 1;
    playlist.insertCopies(at, block, QStringLiteral("Duplicate Folder"));
    afterDuplicate(services);
}

}  // namespace orvelo
