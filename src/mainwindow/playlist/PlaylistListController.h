#pragma once

// Everything of the playlist list that is not drawing: what each row is told (selected,
// current, playing, genlock warning, folder, renaming, transcode state), the click rule,
// in-place rename, the reaction to an edited row and the removal of one row. The list
// widget builds rows from rowInputs() and wires each row's callbacks to these members.
// Main thread.

#include "mainwindow/playlist/PlaylistColumnServices.h"
#include "mainwindow/playlist/RowInputs.h"

#include <QObject>
#include <QString>

namespace orvelo {

class PlaylistListController final : public QObject {
    Q_OBJECT
public:
    explicit PlaylistListController(PlaylistColumnServices services, QObject* parent = nullptr);

    const PlaylistColumnServices& services() const { return services_; }

    // The row at index i as the list shows it; folderMemberCount comes from the caller,
    // who counts every folder's members in one pass.
    RowInputs rowInputs(int index, const PlaylistItem& item, int folderMemberCount) const;
    bool isItemCurrentlyPlaying(const PlaylistItem& item) const;
    bool clipMismatchWarning(const PlaylistItem& item) const;

    // A single click: Shift extends, else Ctrl toggles, else the row alone is selected.
    // The current row never changes, so the index-change handshake stays unarmed.
    void handleClick(int index, Qt::KeyboardModifiers modifiers);
    void handleDoubleClick(int index);
    void commitInlineRename(int index, const QString& newName);
    // Ends the rename only when it is this row's.
    void cancelInlineRename(const QUuid& itemID);
    void handleItemUpdate(const PlaylistItem& edited, int index);
    void handleRemove(int index);
    void toggleCollapse(const QUuid& folderID);

signals:
    // Something every row may read changed (playback, settings, transcode state).
    void rowInputsChanged();

private:
    // On a later main-loop turn: the engine learns the edited row's loop flag when it is the
    // current row or the one that plays next.
    void followUpEdit(const PlaylistItem& edited, int index);

    PlaylistColumnServices services_;
};

}  // namespace orvelo
