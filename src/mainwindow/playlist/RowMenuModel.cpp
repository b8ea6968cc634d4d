#include "mainwindow/playlist/RowMenuModel.h"

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/playlist/AudioAttachment.h"
#include "mainwindow/playlist/DesktopServices.h"
#include "mainwindow/playlist/PlaylistDuplicate.h"
#include "mainwindow/playlist/PlaylistListController.h"
#include "mainwindow/playlist/RowReset.h"
#include "model/PlaylistManager.h"
#include "model/UuidText.h"
#include "settings/AppSettings.h"
#include "ui/NotAvailableYet.h"
#include "web/WebPageURL.h"

namespace orvelo {

namespace {

RowMenuEntry separator() { return RowMenuEntry{}; }

RowMenuEntry item(const QString& text, std::function<void()> action, bool enabled = true) {
    RowMenuEntry entry;
    entry.text = text;
    entry.enabled = enabled;
    entry.action = std::move(action);
    return entry;
}

// The entry of a part not built yet: in its place, disabled, saying so.
RowMenuEntry notAvailableYet(const QString& text) {
    RowMenuEntry entry = item(text, nullptr, false);
    entry.toolTip = notAvailableYetText();
    return entry;
}

RowMenuEntry destructiveItem(const QString& text, std::function<void()> action) {
    RowMenuEntry entry = item(text, std::move(action));
    entry.destructive = true;
    return entry;
}

bool& flagField(PlaylistItem& row, RowPlayFlag flag) {
    switch (flag) {
    case RowPlayFlag::loop: return row.isLooping;
    case RowPlayFlag::autoNext: return row.autoplayNext;
    case RowPlayFlag::jumpToFirst: return row.autoplayFirst;
    }
    return row.isLooping;
}

}  // namespace

PlaylistItem toggledPlayFlag(const PlaylistItem& item, RowPlayFlag flag) {
    PlaylistItem edited = item;
    const bool on = !flagField(edited, flag);
    if (on) {
        edited.isLooping = false;
        edited.autoplayNext = false;
        edited.autoplayFirst = false;
    }
    flagField(edited, flag) = on;
    return edited;
}

RowMenuModel::RowMenuModel(PlaylistColumnServices services, PlaylistListController& list, DesktopServices& desktop,
                           RowMenuActions actions)
    : services_(std::move(services)), list_(list), desktop_(desktop), actions_(std::move(actions)) {}

std::vector<RowMenuEntry> RowMenuModel::rowContextMenu(int index, const PlaylistItem& item) const {
    return item.isFolder() ? folderMenu(index, item) : clipMenu(index, item);
}

std::vector<RowMenuEntry> RowMenuModel::folderMenu(int index, const PlaylistItem& folder) const {
    const PlaylistColumnServices& services = services_;
    PlaylistListController& list = list_;
    return {
        item(QStringLiteral("Rename…"), [this, index] { beginRenameFromMenu(index); }),
        item(QStringLiteral("Duplicate"), [services, index, folder] { duplicateFolder(services, index, folder); }),
        destructiveItem(QStringLiteral("Delete"), [&list, index] { list.handleRemove(index); }),
        separator(),
        item(folder.isCollapsed ? QStringLiteral("Expand") : QStringLiteral("Collapse"),
             [services, id = folder.id] { services.playlist.toggleFolderCollapsed(id); }),
    };
}

std::vector<RowMenuEntry> RowMenuModel::clipMenu(int index, const PlaylistItem& row) const {
    const PlaylistColumnServices& services = services_;
    PlaylistListController& list = list_;
    std::vector<RowMenuEntry> menu{item(QStringLiteral("Rename…"), [this, index] { beginRenameFromMenu(index); })};
    for (RowMenuEntry& entry : rowSourceMenuItems(row)) menu.push_back(std::move(entry));
    appendAttachBlock(menu, index, row);
    if (!row.isAttachedAudio()) appendFlagBlock(menu, index, row);
    menu.push_back(destructiveItem(QStringLiteral("Delete"), [&list, index] { list.handleRemove(index); }));
    menu.push_back(item(QStringLiteral("Duplicate"), [services, index, row] { duplicateClip(services, index, row); }));
    menu.push_back(item(QStringLiteral("Reset"), [services, row] { resetClip(services, row); }));
    menu.push_back(separator());
    const QString transcode = QStringLiteral("Transcode…");
    if (!actions_.showTranscode) {
        menu.push_back(notAvailableYet(transcode));
        return menu;
    }
    const bool transcodable =
        !row.isStillItem() && row.kind != PlaylistItemKind::web && !row.isAudioItem() && row.isAvailable();
    menu.push_back(item(
        transcode, [show = actions_.showTranscode, id = row.id] { show(id); }, transcodable));
    return menu;
}

void RowMenuModel::appendAttachBlock(std::vector<RowMenuEntry>& menu, int index, const PlaylistItem& row) const {
    const PlaylistColumnServices& services = services_;
    menu.push_back(separator());
    if (row.isAttachedAudio()) {
        menu.push_back(item(QStringLiteral("Detach from Image Above"),
                            [services, index] { setAudioAttachment(services, index, false); }));
        menu.push_back(separator());
    } else if (row.isAudioItem() && canAttachToPrev(services.playlist, index)) {
        menu.push_back(item(QStringLiteral("Attach to Image Above"),
                            [services, index] { setAudioAttachment(services, index, true); }));
        menu.push_back(separator());
    }
}

void RowMenuModel::appendFlagBlock(std::vector<RowMenuEntry>& menu, int index, const PlaylistItem& row) const {
    PlaylistListController& list = list_;
    const auto flagEntry = [&](const QString& text, RowPlayFlag flag, bool on) {
        RowMenuEntry entry =
            item(text, [&list, index, row, flag] { list.handleItemUpdate(toggledPlayFlag(row, flag), index); });
        entry.checked = on;
        return entry;
    };
    menu.push_back(flagEntry(QStringLiteral("Loop"), RowPlayFlag::loop, row.isLooping));
    menu.push_back(flagEntry(QStringLiteral("Auto-Next"), RowPlayFlag::autoNext, row.autoplayNext));
    menu.push_back(flagEntry(QStringLiteral("Jump-to-First"), RowPlayFlag::jumpToFirst, row.autoplayFirst));
    menu.push_back(separator());
    const QString triggerText = row.triggerTC ? QStringLiteral("Trigger Timecode (%1)…").arg(*row.triggerTC)
                                              : QStringLiteral("Set Trigger Timecode…");
    PlaylistViewState& state = services_.state;
    menu.push_back(item(
        triggerText,
        [&state, target = TriggerTCEditTarget{row.id, row.displayName, row.triggerTC}] {
            state.setTriggerEditTarget(target);
        },
        services_.settings.tcControlEnabled.value()));
    menu.push_back(separator());
}

std::vector<RowMenuEntry> RowMenuModel::rowSourceMenuItems(const PlaylistItem& row) const {
    DesktopServices& desktop = desktop_;
    if (row.kind == PlaylistItemKind::web) {
        const QString address = row.webURLString.value_or(QString());
        const auto reload = actions_.reloadWebPage;
        const QString editURL = QStringLiteral("Edit URL…");
        const QString reloadPage = QStringLiteral("Reload Page");
        return {
            canEditWebPage() ? item(editURL, [this, row] { beginEditWebPage(row); }) : notAvailableYet(editURL),
            item(
                QStringLiteral("Open in Browser"),
                [&desktop, address] {
                    const QUrl url(address);
                    if (isOpenableWebAddress(url)) desktop.openUrl(url);
                },
                !address.isEmpty()),
            reload ? item(
                         reloadPage, [reload, id = row.id] { reload(id); }, webRendererIsWanted(row))
                   : notAvailableYet(reloadPage),
        };
    }
    const bool available = row.isAvailable();
    const QString copyToBackup = QStringLiteral("Copy file to Backup");
    const bool backupReady =
        actions_.isPaired && actions_.isPaired() && !services_.settings.syncRemoteShowFolderPath.value().isEmpty();
    return {
        item(
            QStringLiteral("Show in File Manager"), [&desktop, path = row.filePath()] { desktop.revealFile(path); },
            available),
        actions_.copyToBackup
            ? item(
                  copyToBackup, [copy = actions_.copyToBackup, id = row.id, url = row.url] { copy(uuidText(id), url); },
                  backupReady && available)
            : notAvailableYet(copyToBackup),
    };
}

void RowMenuModel::beginRenameFromMenu(int index) const {
    if (!services_.playlist.namesRow(index)) return;
    services_.playlist.selectItem(index);
    services_.state.setInlineRenameID(services_.playlist.items()[index].id);
}

void RowMenuModel::beginEditWebPage(const PlaylistItem& row) const {
    if (row.kind != PlaylistItemKind::web) return;
    WebPageEditTarget target;
    target.mode = WebPageEditTarget::Edit{row.id};
    const QString address = row.webURLString.value_or(QString());
    // The password stays off the screen; the commit puts the stored one back.
    target.urlString = WebPageURL::withPasswordMasked(address);
    // A name the row got by default is offered empty, so a new address renames it again.
    target.name = row.displayName == PlaylistItem::webHost(address) ? QString() : row.displayName;
    services_.state.setWebPageEditTarget(std::move(target));
}

bool RowMenuModel::webRendererIsWanted(const PlaylistItem& row) const {
    if (!services_.transport.webRenderTargetIDs) return false;
    return services_.transport.webRenderTargetIDs().contains(row.id);
}

}  // namespace orvelo
