#pragma once

// Everything that edits rows once they are in the playlist column, attached to one column:
// the delete and clear confirmations with the sheets' commits, the trigger-timecode sheet
// that the row menu's trigger entry opens through the view state, the web-page sheet (when
// the window has one) that "Edit URL…", the information panel's URL pencil and the column's
// "Add Web Page…" open the same way, drag reordering with its overlays, the row menus and
// the sweep that keeps the rows' file availability current. The window builds one beside
// its column before the playlist fills, since rows take their drag callbacks when built.

#include "mainwindow/playlist/PlaylistColumnServices.h"
#include "mainwindow/playlist/RowMenuModel.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace orvelo {

class AvailabilitySweep;
class ConfirmationPresenter;
class DesktopServices;
class DragOverlayView;
class InfoPanel;
class PlaylistDragController;
class PlaylistEditCommits;
class PlaylistSidebar;
class RowMenuHook;
class TriggerTCEditModifier;
class TriggerTCEditPresenter;

class PlaylistEditing final : public QObject {
    Q_OBJECT
public:
    PlaylistEditing(PlaylistColumnServices services, PlaylistSidebar& sidebar, ConfirmationPresenter& presenter,
                    TriggerTCEditPresenter& triggerSheet, DesktopServices& desktop, RowMenuActions menuActions,
                    QObject* parent = nullptr);
    ~PlaylistEditing() override;

    PlaylistEditCommits& commits() const { return *commits_; }
    PlaylistDragController& drag() const { return *drag_; }
    const RowMenuModel& menus() const { return *menus_; }
    TriggerTCEditModifier& triggerSheet() const { return *triggerSheet_; }
    AvailabilitySweep& availabilitySweep() const { return *sweep_; }

private:
    PlaylistEditCommits* commits_;
    PlaylistDragController* drag_;
    std::unique_ptr<RowMenuModel> menus_;
    TriggerTCEditModifier* triggerSheet_;
    AvailabilitySweep* sweep_;
    QPointer<InfoPanel> infoPanel_;      // its URL pencil reaches the menus while both live
    QPointer<PlaylistSidebar> sidebar_;  // its "Add Web Page…" needs the sheet while both live
};

}  // namespace orvelo
