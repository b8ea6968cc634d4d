/*
 * Builds the main window's content in two stages. The constructor makes only an empty column
 * holding one row and applies the interface scale. installPlaylistView then fills both from a
 * WindowController, creating the helper services first, then the widgets that refer to them, and
 * finally handing the controller callbacks that lead back into those widgets. The sidebar's width
 * depends on the window's width, the stored width and the scale, so a change of any of them ends
 * in applySidebarWidth.
 */
#include "mainwindow/ContentView.h"

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/SidebarWidth.h"
#include "mainwindow/column/AudioMeterSection.h"
#include "mainwindow/column/ClipVolumeRow.h"
#include "mainwindow/column/LowerPanel.h"
#include "mainwindow/column/PreviewColumn.h"
#include "mainwindow/column/TransitionRow.h"
#include "mainwindow/playlist/AvailabilitySweep.h"
#include "mainwindow/playlist/DesktopServices.h"
#include "mainwindow/playlist/FilePicker.h"
#include "mainwindow/playlist/InfoPanel.h"
#include "mainwindow/playlist/PlaylistDuplicate.h"
#include "mainwindow/playlist/PlaylistEditCommits.h"
#include "mainwindow/playlist/PlaylistEditing.h"
#include "mainwindow/playlist/PlaylistImport.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "mainwindow/playlist/SidebarDividerDrag.h"
#include "mainwindow/playlist/SplitDivider.h"
#include "mainwindow/playlist/WebPageEditModifier.h"
#include "mainwindow/transport/BookmarksSection.h"
#include "mainwindow/transport/JumpsRow.h"
#include "mainwindow/transport/ReviewJogRow.h"
#include "mainwindow/transport/SeekBarPanel.h"
#include "mainwindow/transport/TimecodeEntryField.h"
#include "mainwindow/transport/TransportPanel.h"
#include "mainwindow/transport/TrimMath.h"
#include "mainwindow/window/ErrorAlert.h"
#include "mainwindow/window/WindowController.h"
#include "player/VideoPlayer.h"
#include "remote/TriggerTCEditModifier.h"
#include "settings/AppSettings.h"
#include "sync/SyncEngine.h"
#include "sync/media/SyncMedia.h"
#include "syncui/MirrorLock.h"
#include "syncui/MirrorModeBanner.h"
#include "ui/ConfirmationPresenter.h"
#include "ui/InterfaceScaling.h"
#include "web/WebRenderCoordinator.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace orvelo {
namespace {
constexpr double kContentMinimumWidth = 1150.0;
// Deliberately less than 1150 × 1.25 (1437.5).
constexpr double kContentMinimumWidthEnlarged = 1293.75;
// The height stays the same at every scale; only the width grows.
constexpr int kContentMinimumHeight = 520;
}  // namespace

// Leaves the row empty, since no controller exists yet. Everything that needs one waits for
// installPlaylistView.
ContentView::ContentView(AppSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), row_(new QHBoxLayout) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    // The stretch gives the row all the height that the banner, inserted above it later, does not
    // take.
    column->addLayout(row_, 1);
    setAutoFillBackground(true);
    connect(&settings_.uiFontScale, &SettingBase::changed, this, &ContentView::applyScale);
    // The signal reports only later changes, so the scale already stored is applied here. The
    // sidebar step inside does nothing yet.
    applyScale();
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
ContentView::~ContentView() = default;

// Any scale other than exactly 1.0 gets the enlarged width. Rounding up turns 1293.75 into 1294,
// so the minimum never falls below the wanted width.
QSize ContentView::minimumContentSize(double scale) {
    const double width = scale == 1.0 ? kContentMinimumWidth : kContentMinimumWidthEnlarged;
    return {int(std::ceil(width)), kContentMinimumHeight};
}

void ContentView::applyScale() {
    const UIFontScale scale = settings_.uiFontScale.value();
    appFontScale(this, scale);
    setMinimumSize(minimumContentSize(scaleFactor(scale)));
    // The effective sidebar width takes the scale as an input, and a scale change need not resize
    // the window, so resizeEvent cannot be relied on to update it.
    applySidebarWidth();
}

// The order matters: the pickers, presenters and sheets exist before the sidebar and editing parts
// that take them, and the sidebar exists before the info panel, mirror lock and import commands
// reached through it. The controller must outlive the callbacks built here, which hold references
// to it and its parts.
void ContentView::installPlaylistView(WindowController& controller) {
    // A second call is ignored, even with another controller; otherwise the views and connections
    // would be built twice.
    if (controller_) return;
    // Set before the sidebar is created, because applySidebarWidth takes a non-null sidebar as the
    // sign that the controller can be used.
    controller_ = &controller;
    const PlaylistColumnServices services = controller.columnServices();
    filePicker_ = std::make_unique<DialogFilePicker>();
    confirmations_ = std::make_unique<DialogConfirmationPresenter>(this);
    desktop_ = std::make_unique<SystemDesktopServices>();
    triggerSheet_ = std::make_unique<TriggerTCEditorDialogPresenter>(this, controller.ltcReceiver());
    webPageSheet_ = std::make_unique<WebPageEditorDialogPresenter>(this);
    // The editing parts come before any row, since rows take their drag callbacks when built.
    sidebar_ = new PlaylistSidebar(services, *filePicker_, this, desktop_.get());
    RowMenuActions menuActions;
    menuActions.webPageSheet = webPageSheet_.get();
    // Reads the pairing at each call, so the answer follows pairing changes made after the menu
    // actions were built.
    menuActions.isPaired = [&sync = controller.syncEngine()] { return sync.pairing().has_value(); };
    SyncMedia& media = controller.media();
    menuActions.copyToBackup = [&media](const QString& itemID, const QUrl& file) { media.copyToBackup(itemID, file); };
    menuActions.showTranscode = [&controller](const QUuid& itemID) { controller.showTranscode(itemID); };
    menuActions.reloadWebPage = [&player = controller.player()](const QUuid& itemID) {
        player.webRenderer().reload(itemID);
    };
    InfoPanel* infoPanel = sidebar_->infoPanel();
    const auto showPresence = [infoPanel, &media] { infoPanel->setBackupPresence(media.backupPresence()); };
    // With the info panel as context, the connection ends when the panel is destroyed.
    connect(&media, &SyncMedia::presenceChanged, infoPanel, showPresence);
    // Shows the presence known by now, as the signal covers only what changes from here on.
    showPresence();
    // The menu actions are moved away here, so anything to be added to them must be set above.
    editing_ = new PlaylistEditing(services, *sidebar_, *confirmations_, *triggerSheet_, *desktop_,
                                   std::move(menuActions), this);
    new MirrorLock(sidebar_, settings_, controller.syncEngine(), controller.mirror());
    dividerDrag_ = std::make_unique<SidebarDividerDrag>(controller.state(), settings_);
    // The divider gets a function instead of a number, so it reads the window's width as it is at
    // that moment, not as it was at installation.
    divider_ = new SplitDivider(
        *dividerDrag_, [this] { return double(width()); }, this);

    banner_ = new MirrorModeBanner(
        MirrorModeBannerServices{
            .settings = settings_,
            .engine = controller.syncEngine(),
            .mirror = controller.mirror(),
            .media = media,
            .settingsSync = controller.settingsSync(),
            .navigation = controller.navigation(),
            .openSettings = controller.openSettings(),
        },
        this);
    // The cast holds because the constructor installed a QVBoxLayout on this widget. Index 0
    // places the banner above the row already in it.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, banner_);
    row_->addWidget(sidebar_);
    row_->addWidget(divider_);
    // Only the preview column has a stretch, so it takes up the width left over by the fixed-width
    // sidebar and the divider.
    row_->addWidget(buildPreviewColumn(controller), 1);
    AvailabilitySweep* sweep = &editing_->availabilitySweep();
    // Nothing is swept yet; the sweep starts when the controller's hook is called. The hook and
    // the commands below keep plain pointers into this view's parts, so they must not be called
    // after those parts are destroyed.
    controller.controlHooks().startAvailabilitySweep = [sweep] { sweep->start(); };
    PlaylistEditCommits* commits = &editing_->commits();
    PlaylistImport* import = &sidebar_->import();
    controller.setColumnCommands(PlaylistColumnCommands{
        .removeSelected = [commits] { commits->handleRemoveSelected(); },
        .duplicateSelectedClip = [services] { duplicateSelectedClip(services); },
        .presentAddFilesPanel = [import] { import->presentAddFilesPanel(); },
    });
    errorAlert_ = new ErrorAlert(controller.state(), controller.player(), this);
    connect(&controller.state(), &PlaylistViewState::storedSidebarWidthChanged, this, &ContentView::applySidebarWidth);
    // Resizes before this point were ignored for want of a sidebar, so its first width is set
    // here.
    applySidebarWidth();
}

PreviewColumn* ContentView::buildPreviewColumn(WindowController& controller) {
    // Assigned before the two calls below, which read the member: one uses it as the transport
    // panel's parent, the other to reach the lower panel.
    column_ = new PreviewColumn(
        PreviewColumnServices{
            .player = controller.player(),
            .playlist = controller.playlist(),
            .state = controller.state(),
            .settings = settings_,
            .navigation = controller.navigation(),
            .syncEngine = controller.syncEngine(),
            .mirror = controller.mirror(),
            .previewMetrics = controller.previewMetrics(),
            .openSettings = controller.openSettings(),
            .launchArguments = QCoreApplication::arguments(),
        },
        this);
    column_->setTransportPanel(buildTransportPanel(controller));
    fillLowerPanel(controller);
    return column_;
}

// Joins the transport panel to the window's controllers. The hooks capture plain pointers to
// controllers owned by the panel controllers, which must therefore outlive the panel.
TransportPanel* ContentView::buildTransportPanel(WindowController& controller) {
    TransportControllers& transport = controller.transport();
    WindowPanelControllers& panels = controller.panelControllers();
    const TransportContext context = controller.transportContext();
    transportPanel_ = new TransportPanel(context,
                                         TransportPanelControllers{
                                             .playPause = *transport.playPause,
                                             .shuttle = *transport.shuttle,
                                             .navigator = *transport.navigator,
                                             .autoMode = *transport.autoMode,
                                             .scrub = *panels.scrub,
                                         },
                                         column_);
    TrimController* trim = panels.trim.get();
    const CenterReadoutHooks readout = WindowPanelControllers::centerReadoutHooks(context);
    // The summary asks for the relative mode each time it is made, so it follows a later switch of
    // the readout.
    transportPanel_->seekBar().setTrimHooks(SeekBarTrimHooks{
        .setInAtPlayhead = [trim] { trim->setInAtPlayhead(); },
        .setOutAtPlayhead = [trim] { trim->setOutAtPlayhead(); },
        .clearTrim = [trim] { trim->clearTrim(); },
        .toggleStartInBlack = [trim] { trim->toggleStartInBlack(); },
        .trimRangeSummary =
            [readout](const PlaylistItem& row) { return trimRangeSummary(row, readout.isRelativeMode()); },
    });
    TimecodeEntryController* entry = panels.timecodeEntry.get();
    connect(transportPanel_, &TransportPanel::timecodeEditRequested, entry,
            [entry](bool selectAll) { entry->startTimecodeEdit(selectAll); });
    transportPanel_->setTimecodeEntryWidget(new TimecodeEntryField(controller.state(), *entry));
    transportPanel_->setReviewJogRow(new ReviewJogRow(controller.state(), controller.playlist(), *panels.jumps));
    return transportPanel_;
}

// Needs the preview column to exist already, and gives each lower-panel view the controller and
// models it works on.
void ContentView::fillLowerPanel(WindowController& controller) {
    WindowPanelControllers& panels = controller.panelControllers();
    PlaylistManager& playlist = controller.playlist();
    PlaylistViewState& state = controller.state();
    const CenterReadoutHooks readout = WindowPanelControllers::centerReadoutHooks(controller.transportContext());
    LowerPanel& lower = *column_->lowerPanel();
    lower.setJumpsRow(new JumpsRow(playlist, settings_, *panels.jumps));
    lower.setTransitionRow(new TransitionRow(*panels.transition, playlist, settings_, state));
    lower.setBookmarksSection(new BookmarksSection(playlist, state, *panels.bookmarks, readout.isRelativeMode));
    auto* meters = new AudioMeterSection(controller.audioMeters(), controller.player(), settings_, state);
    // Copies the two pointers, since the connection keeps this lambda after the function has
    // returned and its locals are gone.
    const auto showSdiAudioNotice = [meters, column = column_] { meters->setSdiAudioIsOff(column->sdiAudioIsOff()); };
    connect(column_, &PreviewColumn::sdiAudioIsOffInputsChanged, meters, showSdiAudioNotice);
    // Sets the notice's first state; the signal covers later changes of its inputs.
    showSdiAudioNotice();
    lower.setMetersView(meters);
    lower.setVolumeRow(new ClipVolumeRow(*panels.clipVolume, playlist));
}

void ContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applySidebarWidth();
}

// Fixes the sidebar at the width computed for the current window, rounded to the nearest pixel:
// 300.4 gives 300 and 300.5 gives 301. The stored width is only read, so a width adjusted for a
// small window does not overwrite it.
void ContentView::applySidebarWidth() {
    if (!sidebar_) return;
    sidebar_->setFixedWidth(int(std::lround(
        effectiveSidebarWidth(width(), controller_->state().storedSidebarWidth(), settings_.uiFontScale.value()))));
}

}  // namespace orvelo
