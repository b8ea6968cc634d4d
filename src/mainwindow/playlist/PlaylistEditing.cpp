/*
 * Joins the helpers that edit rows to one playlist column, almost wholly in the constructor. Both
 * edit sheets write through one shared PlaylistEditCommits, while the menus and drags are given
 * the column's services. The column may outlive this object or go before it, so its panel and
 * sidebar are held in guarded pointers and told in the destructor.
 */
#include "mainwindow/playlist/PlaylistEditing.h"

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/playlist/AvailabilitySweep.h"
#include "mainwindow/playlist/DragOverlayView.h"
#include "mainwindow/playlist/InfoPanel.h"
#include "mainwindow/playlist/PlaylistConfirmations.h"
#include "mainwindow/playlist/PlaylistDragController.h"
#include "mainwindow/playlist/PlaylistEditCommits.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "mainwindow/playlist/RowMenuHook.h"
#include "mainwindow/playlist/WebPageEditModifier.h"
#include "remote/TriggerTCEditModifier.h"

namespace orvelo {

// Members are initialized in the order the class declares them. commits_ comes first there, so it
// is already set when the trigger sheet's callbacks copy it; declared after triggerSheet_, it
// would be copied uninitialized.
PlaylistEditing::PlaylistEditing(PlaylistColumnServices services, PlaylistSidebar& sidebar,
                                 ConfirmationPresenter& presenter, TriggerTCEditPresenter& triggerSheet,
                                 DesktopServices& desktop, RowMenuActions menuActions, QObject* parent)
    : QObject(parent), commits_(new PlaylistEditCommits(services, this)),
      drag_(new PlaylistDragController(services, this)),
      menus_(std::make_unique<RowMenuModel>(services, sidebar.controller(), desktop, menuActions)),
      triggerSheet_(new TriggerTCEditModifier(
          triggerSheet, [commits = commits_](const QUuid& itemID) { return commits->takenTriggers(itemID); },
          [commits = commits_](const QUuid& itemID, const std::optional<QString>& tc) {
              commits->commitTriggerTC(itemID, tc);
          },
          this)),
      sweep_(new AvailabilitySweep(services.playlist, nullptr, this)) {
    new PlaylistConfirmations(services, *commits_, presenter, this);
    // The view state's target and the sheet follow each other: the row menu sets the target,
    // and closing the sheet clears it.
    PlaylistViewState& state = services.state;
    TriggerTCEditModifier* sheet = triggerSheet_;
    // The two connections form a circle: each side's change sets the other. It comes to rest only
    // when a setter given the target it already holds stays silent, so keep that property when
    // changing either one.
    connect(&state, &PlaylistViewState::triggerEditTargetChanged, sheet,
            [&state, sheet] { sheet->setTarget(state.triggerEditTarget()); });
    connect(sheet, &TriggerTCEditModifier::targetChanged, &state,
            [&state, sheet] { state.setTriggerEditTarget(sheet->target()); });
    PlaylistList& list = *sidebar.list();
    PlaylistDragController* drag = drag_;
    list.setDragHandlers({
        [drag](int index, const RowDragValue& value) { drag->handleDragChanged(index, value); },
        [drag](int index, const RowDragValue& value) { drag->handleDragEnded(index, value); },
        [drag](int index, const RowDragValue& value) { drag->handleRowDragChanged(index, value); },
        [drag](int, const RowDragValue& value) { drag->handleRowDragEnded(value); },
    });
    new DragOverlayView(services.state, services.playlist, *drag_, list.canvas());
    new RowMenuHook(list, *menus_);
    infoPanel_ = sidebar.infoPanel();
    sidebar_ = &sidebar;
    // A window without a web-page sheet passes null: no modifier is built, and the pencil gets no
    // callback.
    if (WebPageEditPresenter* webPageSheet = menuActions.webPageSheet) {
        new WebPageEditModifier(
            state, *webPageSheet,
            [commits = commits_](const WebPageEditTarget& target, const QString& urlString, const QString& name) {
                commits->commitWebPage(target, urlString, name);
            },
            this);
        infoPanel_->setEditWebPage([menus = menus_.get()](const PlaylistItem& row) { menus->beginEditWebPage(row); });
        sidebar.setWebPageSheetAvailable(true);
    }
    sweep_->start();
}

// The pencil's callback holds a plain pointer into menus_, which is destroyed right after this
// body, so it is dropped here. Either guarded pointer is null if its widget went first.
PlaylistEditing::~PlaylistEditing() {
    if (infoPanel_) infoPanel_->setEditWebPage(nullptr);
    if (sidebar_) sidebar_->setWebPageSheetAvailable(false);
}

}  // namespace orvelo
