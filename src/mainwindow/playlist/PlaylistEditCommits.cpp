/*
 * Carries out playlist edits once a dialog is confirmed or a sheet is finished. Commits on an
 * existing row find it by id and do nothing if it has gone; changes are made on a copy of the row,
 * which goes back to the playlist manager with a text naming the edit. After the model has
 * changed, the project is marked modified and the transport hooks the edit concerns are called.
 * Separately, the constructor ties the error switch to the player's message.
 */
#include "mainwindow/playlist/PlaylistEditCommits.h"

#include "core/AppTime.h"
#include "log/Log.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/playlist/FirstRowLoad.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"
#include "web/WebPageURL.h"

#include <QPointer>

namespace orvelo {

namespace {
constexpr std::string_view kTriggerTag = "TC-TRIGGER";
constexpr std::string_view kWebTag = "WEB";
}  // namespace

QString clearConfirmationMessage(int clipCount) {
    if (clipCount == 1) return QStringLiteral("1 clip will be removed and playback will stop.");
    return QStringLiteral("%1 clips will be removed and playback will stop.").arg(clipCount);
}

PlaylistEditCommits::PlaylistEditCommits(PlaylistColumnServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // The switch follows whether a message exists, so clearing the message turns it off again.
    connect(&services_.player, &VideoPlayer::errorMessageChanged, this,
            [this] { services_.state.setShowingError(services_.player.errorMessage().has_value()); });
}

bool PlaylistEditCommits::pendingDeleteIsFolder() const {
    const auto index = services_.state.pendingDeleteIndex();
    return index && services_.playlist.namesRow(*index) && services_.playlist.items()[*index].isFolder();
}

// A clip gives just its name. A folder named Intro with three members gives "Intro — the 3 clips
// inside will be removed too."
QString PlaylistEditCommits::pendingDeleteMessage() const {
    const auto index = services_.state.pendingDeleteIndex();
    if (!index || !services_.playlist.namesRow(*index)) return {};
    const PlaylistItem& row = services_.playlist.items()[*index];
    if (!row.isFolder()) return row.displayName;
    const auto members = services_.playlist.memberIndices(row.id).size();
    if (members == 0) return row.displayName + QStringLiteral(" (empty)");
    if (members == 1) return row.displayName + QStringLiteral(" — the 1 clip inside will be removed too.");
    return row.displayName + QStringLiteral(" — the %1 clips inside will be removed too.").arg(members);
}

void PlaylistEditCommits::commitDelete(const QUuid& itemID) {
    const auto index = services_.playlist.indexOfId(itemID);
    if (!index) return;
    services_.playlist.removeItem(*index);
    afterRemoval();
}

void PlaylistEditCommits::commitClear() {
    services_.playlist.clear();
    services_.project.setHasUnsavedChanges(true);
    services_.player.unloadFile();
}

QSet<QString> PlaylistEditCommits::takenTriggers(const QUuid& itemID) const {
    QSet<QString> taken;
    for (const PlaylistItem& row : services_.playlist.items()) {
        // The row's own trigger is left out, so committing the value it already has is not refused
        // as a duplicate.
        if (row.id != itemID && row.triggerTC) taken.insert(*row.triggerTC);
    }
    return taken;
}

void PlaylistEditCommits::commitTriggerTC(const QUuid& itemID, const std::optional<QString>& tc) {
    const auto index = services_.playlist.indexOfId(itemID);
    if (!index) return;
    // The sheet checked while typing; the playlist may have changed since.
    if (tc && takenTriggers(itemID).contains(*tc)) {
        log::line(kTriggerTag, QStringLiteral("duplicate trigger %1 refused").arg(*tc).toStdString());
        return;
    }
    // updateItem takes a whole item, so the change is made on a copy that keeps the row's id and
    // its other fields.
    PlaylistItem edited = services_.playlist.items()[*index];
    edited.triggerTC = tc;
    services_.playlist.updateItem(
        edited, tc ? QStringLiteral("Set Trigger Timecode") : QStringLiteral("Clear Trigger Timecode"));
    services_.project.setHasUnsavedChanges(true);
}

void PlaylistEditCommits::commitWebPage(const WebPageEditTarget& target, const QString& urlString,
                                        const QString& name) {
    if (const auto* edit = std::get_if<WebPageEditTarget::Edit>(&target.mode)) {
        commitWebPageEdit(edit->itemID, urlString, name);
    } else {
        // std::get throws if the mode holds neither Edit nor Add, so a further kind of target
        // needs its own branch here.
        commitWebPageAdd(std::get<WebPageEditTarget::Add>(target.mode).intoFolder, urlString, name);
    }
}

void PlaylistEditCommits::commitWebPageEdit(const QUuid& itemID, const QString& urlString, const QString& name) {
    const auto index = services_.playlist.indexOfId(itemID);
    if (!index) return;
    const PlaylistItem& stored = services_.playlist.items()[*index];
    // The id alone is not enough: a row of another kind must not be given a web address.
    if (stored.kind != PlaylistItemKind::web) return;
    PlaylistItem edited = stored;
    // The sheet showed the stored password masked; an address still carrying the mask keeps it.
    const QString address = WebPageURL::withPasswordRestored(urlString, stored.webURLString.value_or(QString()));
    edited.webURLString = address;
    // An empty name falls back to the host, taken from the address after the password was
    // restored.
    edited.displayName = name.isEmpty() ? PlaylistItem::webHost(address) : name;
    // Saving the sheet unchanged ends here, without an edit in the playlist, a modified project or
    // a call to the web renderers.
    if (edited == stored) return;
    services_.playlist.updateItem(edited, QStringLiteral("Edit Web Page"));
    services_.project.setHasUnsavedChanges(true);
    if (services_.transport.reconcileWebRenderers) services_.transport.reconcileWebRenderers();
}

void PlaylistEditCommits::commitWebPageAdd(const std::optional<QUuid>& intoFolder, const QString& urlString,
                                           const QString& name) {
    PlaylistManager& playlist = services_.playlist;
    // Has to be read before the add, because the new row makes the list non-empty.
    const bool wasEmpty = playlist.items().isEmpty();
    const auto added =
        playlist.addWebPage(urlString, name.isEmpty() ? std::nullopt : std::optional<QString>(name), intoFolder);
    // A password in the address is stored with the row but kept out of the log.
    const std::string logged = WebPageURL::forLog(urlString);
    if (!added) {
        log::line(kWebTag, "add refused for " + logged);
        return;
    }
    log::line(kWebTag, "added web page row: " + logged);
    services_.project.setHasUnsavedChanges(true);
    if (services_.transport.refreshAutoNextPreload) services_.transport.refreshAutoNextPreload();
    // Only a page added to an empty list is selected and loaded; otherwise the selection is left
    // to the user.
    if (!wasEmpty || playlist.items().isEmpty()) return;
    playlist.selectItem(0);
    // The load runs later, when this object may already be gone, so the QPointer and the hook are
    // both tested at that time. The false says that this is not an auto-next arrival.
    appScheduler().schedule(kFirstRowLoadDelay, [self = QPointer(this)] {
        if (self && self->services_.transport.loadCurrentItem) self->services_.transport.loadCurrentItem(false);
    });
}

void PlaylistEditCommits::handleRemoveSelected() {
    PlaylistManager& playlist = services_.playlist;
    const auto current = playlist.currentItem();
    // Worked out before the removal, while the selected rows can still be compared with the
    // current one. The comparison is by id, since the row's index says nothing once rows have
    // gone.
    bool removesCurrent = false;
    for (const PlaylistItem& row : playlist.selectedItems()) {
        if (current && row.id == current->id) removesCurrent = true;
    }
    playlist.removeSelectedItems();
    if (removesCurrent) services_.player.unloadFile();
    afterRemoval();
}

// The common end of a confirmed delete and of removing the selection. It belongs after the change
// in the model, so that the preload and the linked audio are settled against the rows that remain.
void PlaylistEditCommits::afterRemoval() {
    services_.project.setHasUnsavedChanges(true);
    if (services_.transport.refreshAutoNextPreload) services_.transport.refreshAutoNextPreload();
    if (services_.transport.rebindLoadedLinkedAudioIfNeeded) services_.transport.rebindLoadedLinkedAudioIfNeeded();
}

}  // namespace orvelo
