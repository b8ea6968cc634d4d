#pragma once

// What the information panel shows for the selection, decided without widgets: which view,
// which badges, the multi-selection rows with their agreement rule, the single-clip rows,
// and the panel's two edits (a rename, opening a web address).

#include "model/PlaylistItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvelo {

class DesktopServices;
class PlaylistManager;
class ProjectManager;

enum class InfoPanelView { none, placeholder, multiSelection, folder, singleClip };

// Collapsed: nothing; several selected: multi; a folder; any other row; else the placeholder.
InfoPanelView chooseInfoPanelView(const PlaylistManager& playlist, bool collapsed);

struct ClipBadges {
    bool loaded = false;
    std::optional<bool> onBackup;  // only for a file clip with a report from the Backup
    std::optional<QString> index;  // "index: N / M"
};

// The badge row of a single non-folder selection; nothing for folders and several rows.
// backupPresence maps a row's id (upper-case UUID text, as the manifest carries it) to whether its file is present on
// the Backup.
std::optional<ClipBadges> clipBadges(const PlaylistManager& playlist, const std::optional<QString>& loadedPath,
                                     const QHash<QString, bool>& backupPresence);

// The 1-based position of the row among the rows that are not folders; none for a folder
// or an index outside the rows.
std::optional<int> clipOnlyIndex(const QList<PlaylistItem>& items, int rawIndex);

// One label/value line; varies counts distinct values (0 when the line agrees).
struct InfoLine {
    QString label;
    QString value;
    int varies = 0;

    friend bool operator==(const InfoLine&, const InfoLine&) = default;
};

// The eleven lines of several rows: a field's common text, or how many texts differ
// (compared after canonical normalisation).
QList<InfoLine> multiSelectionLines(const QList<PlaylistItem>& rows);
// "Varies (n values)".
QString variesText(int distinctValues);

// The texts of a file clip's rows after "Name:": file name to frame count, with the
// probe's reason after the file name when the file cannot be played.
QList<InfoLine> fileClipLines(const PlaylistItem& item);
// The label of that reason's line.
QString unplayableLabel();

// The single-clip view shows its thumbnail from this width on.
inline constexpr double kThumbnailMinimumWidth = 470.0;
inline bool showsThumbnail(double panelWidth) { return panelWidth >= kThumbnailMinimumWidth; }

// Renames a row from the panel: trimmed text, blank restores the default name, the same
// name records nothing; "Rename Folder" or "Rename Clip". True when an edit was made.
bool renameFromPanel(PlaylistManager& playlist, ProjectManager& project, const PlaylistItem& row,
                     const QString& editedText);

// The address of a web row that may go to the desktop's browser: http or https only, so a
// project made elsewhere cannot launch local files or programs through it.
std::optional<QUrl> browsableAddress(const PlaylistItem& item);
// Hands the row's address to the browser when it may go there; anything else does nothing.
void openInBrowser(DesktopServices& desktop, const PlaylistItem& item);
// Shows the row's file in the file manager.
void revealInFileManager(DesktopServices& desktop, const PlaylistItem& item);

}  // namespace orvelo
