#pragma once

// The context menus of the playlist rows as data: one list of entries for a folder row or
// for any other row, with texts, enablement, check marks and what each does. The menu
// widget only draws the list; tests read it directly. Main thread.

#include "mainwindow/playlist/PlaylistColumnServices.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace orvelo {

class DesktopServices;
class PlaylistListController;
class WebPageEditPresenter;

struct RowMenuEntry {
    QString text;  // empty: a separator
    bool enabled = true;
    std::optional<bool> checked;  // set for a checkable entry
    bool destructive = false;
    // Set on an entry whose part is not built yet.
    QString toolTip;
    std::function<void()> action;

    bool isSeparator() const { return text.isEmpty(); }
};

// What the menus reach outside the playlist column. An entry whose action is unset (or whose
// sheet is not there) stays in the menu, disabled, with a tooltip saying it is not available yet.
struct RowMenuActions {
    // This machine is paired with another; unset counts as not paired.
    std::function<bool()> isPaired;
    // Queues one copy of the file to the Backup's show folder and returns at once.
    std::function<void(const QString& itemID, const QUrl& file)> copyToBackup;
    // Opens or fronts the transcode window with the row chosen.
    std::function<void(const QUuid& itemID)> showTranscode;
    // Loads the row's web page again in its live renderer.
    std::function<void(const QUuid& itemID)> reloadWebPage;
    // The window's web-page sheet, shown for the target that "Edit URL…", the information
    // panel's pencil and the column's "Add Web Page…" set; without one they are disabled as
    // not available yet.
    WebPageEditPresenter* webPageSheet = nullptr;
};

class RowMenuModel {
public:
    RowMenuModel(PlaylistColumnServices services, PlaylistListController& list, DesktopServices& desktop,
                 RowMenuActions actions);

    // Built for the row as it is now; each entry acts on that copy and index.
    std::vector<RowMenuEntry> rowContextMenu(int index, const PlaylistItem& item) const;
    std::vector<RowMenuEntry> rowSourceMenuItems(const PlaylistItem& item) const;

    void beginRenameFromMenu(int index) const;
    void beginEditWebPage(const PlaylistItem& item) const;
    // The web-page sheet answers beginEditWebPage.
    bool canEditWebPage() const { return actions_.webPageSheet != nullptr; }
    // The row has a live renderer: it is the current row or its follow target.
    bool webRendererIsWanted(const PlaylistItem& item) const;

private:
    std::vector<RowMenuEntry> folderMenu(int index, const PlaylistItem& item) const;
    std::vector<RowMenuEntry> clipMenu(int index, const PlaylistItem& item) const;
    void appendAttachBlock(std::vector<RowMenuEntry>& menu, int index, const PlaylistItem& item) const;
    void appendFlagBlock(std::vector<RowMenuEntry>& menu, int index, const PlaylistItem& item) const;

    PlaylistColumnServices services_;
    PlaylistListController& list_;
    DesktopServices& desktop_;
    RowMenuActions actions_;
};

// Flips one of the three exclusive play flags; switching one on clears the other two.
enum class RowPlayFlag { loop, autoNext, jumpToFirst };
PlaylistItem toggledPlayFlag(const PlaylistItem& item, RowPlayFlag flag);

}  // namespace orvelo
