/*
 * Builds the main window's playlist, project and controllers over services that the application
 * owns, and joins them through callbacks. The constructor creates the objects in dependency order;
 * windowDidAppear() then starts the outgoing side and wires the player, project, mirror and keys.
 * windowDidDisappear() stops the control, auto-save and key handling so that a later appearance
 * can install them again, and the destructor takes back the callbacks left in the services. Raw
 * pointers captured along the way rely on the controllers staying in place between constructor and
 * destructor. shown_ is the switch that lets the project commands act.
 */
#include "mainwindow/window/WindowController.h"

#include "log/Log.h"
#include "mainwindow/RowSettingsPush.h"
#include "mainwindow/TerminationGate.h"
#include "mainwindow/control/WindowControl.h"
#include "mainwindow/transport/ChannelMuteAll.h"
#include "mainwindow/transport/SelectionMoves.h"
#include "mainwindow/transport/ShortcutSubscriptions.h"
#include "mainwindow/transport/TransportKeyRouter.h"
#include "mainwindow/window/CloseKeyFilter.h"
#include "mainwindow/window/GenlockSyncText.h"
#include "mainwindow/window/MirrorProviders.h"
#include "mainwindow/window/OutputEngage.h"
#include "player/VideoPlayer.h"
#include "remote/LTCReceiver.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvelo {
namespace {
// Counted from the window's appearance, not from the start of the process:
// scheduleLaunchArguments() runs near the end of appearB().
constexpr std::chrono::milliseconds kLaunchArgumentDelay{1500};
}

// The initialisers read services_, not the parameter, because the parameter has already been moved
// from. This relies on services_ being declared before state_ and project_ in the class.
WindowController::WindowController(WindowServices services, ProjectDialogPresenter& dialogs,
                                   RelocationPresenter relocation, QObject* parent)
    : QObject(parent), services_(std::move(services)), state_(services_.store),
      project_(std::make_unique<ProjectManager>(services_.projectServices)),
      mountWatch_([this] { emit playlist_.itemsChanged(); }) {
    // The order matters from here: the panels take references into the transport, buildControl()
    // dereferences both, and the current-clip support borrows the transport's preloader.
    transport_ = std::make_unique<TransportControllers>(transportContext(), std::move(relocation));
    panels_ = std::make_unique<WindowPanelControllers>(transportContext(), *transport_, services_.debugLog);
    buildControl();
    // The key router belongs to this class, so its two hooks are set here; buildControl() fills
    // the others that need the control, and leaves these alone.
    hooks_.installKeyMonitor = [this] { installKeyRouter(); };
    hooks_.removeKeyMonitor = [this] { keyRouter_.reset(); };
    currentClip_ = std::make_unique<CurrentClipSupport>(transportContext(), *transport_->preloader);
    projectCommands_ = std::make_unique<ProjectCommands>(playlist_, *project_, services_.player, services_.settings,
                                                         dialogs, services_.launch);
    // The callbacks look up columnCommands_ and currentClip_ when they run. The column can
    // therefore set its commands after this constructor, and a command still unset at that moment
    // is skipped by call().
    shortcuts_ = std::make_unique<ShortcutSubscriptions>(
        transportContext(), *transport_->preloader, services_.transcode,
        ShortcutSubscriptionHooks{
            .duplicateSelectedClip = [this] { call(columnCommands_.duplicateSelectedClip); },
            .presentAddFilesPanel = [this] { call(columnCommands_.presentAddFilesPanel); },
            .rebindLoadedLinkedAudioIfNeeded = [this] { currentClip_->rebindLoadedLinkedAudioIfNeeded(); },
            // The auto-save settings are already followed below, only while the window is shown.
            .reconfigureAutoSaveTimer = nullptr,
        });
    VideoPlayer& player = services_.player;
    connect(&player, &VideoPlayer::errorMessageChanged, this,
            [this, &player] { state_.setShowingError(player.errorMessage().has_value()); });
    // A playing shuttle goes silent (or audible) as soon as review mode is toggled.
    connect(&state_, &PlaylistViewState::reviewModeChanged, this, [this, &player] {
        // Without a player reference the toggle is not passed on. state_ still holds the mode, and
        // appearB() pushes it again as its last wiring step.
        if (player.playerRef() != nullptr) player.setReviewMode(state_.reviewMode());
    });
    // Turning auto-save off stops it at once; a new interval starts afresh.
    for (SettingBase* setting :
         std::initializer_list<SettingBase*>{&services_.settings.autoSaveEnabled, &services_.settings.autoSaveMinutes})
        connect(setting, &SettingBase::changed, this, [this] {
            // While the window is hidden the change needs no action: windowDidDisappear() has
            // stopped auto-save, and the next appearB() configures the timer from the settings of
            // that moment.
            if (shown_) projectCommands_->reconfigureAutoSaveTimer();
        });
}

WindowController::~WindowController() {
    // This has to come before the resets below, because the teardown still calls into control_ and
    // projectCommands_. After an earlier disappearance shown_ is already false, so the steps do
    // not run twice.
    if (shown_) windowDidDisappear();
    // Nothing outside may call into this window once it is gone.
    if (services_.gate.confirmQuit) services_.gate.confirmQuit = nullptr;
    services_.navigation.deviceFormatSupportHandler = nullptr;
    services_.navigation.referenceLockCheckHandler = nullptr;
    services_.navigation.reEngageDeviceHandler = nullptr;
    services_.navigation.clipOnOutputHandler = nullptr;
    services_.ltcReceiver.onFrame = nullptr;
    services_.settingsSync.onLocalSettingsChanged = nullptr;
    services_.settingsSync.onAppliedKeys = nullptr;
    // The two providers are replaced by fixed answers instead of being cleared, so the sync engine
    // still has something to call and reports "none" and "n/a" once this window no longer speaks
    // for the player.
    services_.syncEngine.setLocalOutputKindProvider([] { return QStringLiteral("none"); });
    services_.syncEngine.setLocalGenlockProvider([] { return QStringLiteral("n/a"); });
    services_.player.setOnVideoEnded(nullptr);
    removeMirrorProviders(transportContext(), services_.drift);
    // Borrowers go before what they borrow. The key router and the control point into the panels
    // and the transport, the shortcuts call currentClip_, and the panels hold references into the
    // transport, which therefore goes last.
    keyRouter_.reset();
    control_.reset();
    shortcuts_.reset();
    projectCommands_.reset();
    currentClip_.reset();
    panels_.reset();
    // The pre-roll worker drains here, while the player is still there.
    transport_.reset();
}

// Bundles references to this window's own state and to the application's services, so every bundle
// speaks of the same objects. project_ must exist before the first call, since it is dereferenced
// here.
TransportContext WindowController::transportContext() {
    return {state_, playlist_, *project_, services_.player, services_.settings, services_.mirror, services_.syncEngine};
}

// The hooks capture plain controller pointers, taken at this call. Call it after the constructor
// has finished, and let nothing use the result once the destructor has begun to reset the
// controllers.
PlaylistColumnServices WindowController::columnServices() {
    PlaylistTransportHooks hooks;
    FollowTargetPreloader* preloader = transport_->preloader.get();
    ActivationController* activation = transport_->activation.get();
    ClipLoader* loader = transport_->loader.get();
    CurrentClipSupport* currentClip = currentClip_.get();
    VideoPlayer& player = services_.player;
    hooks.handleDoubleClick = [activation](int index) { activation->handleDoubleClick(index); };
    hooks.refreshAutoNextPreload = [preloader] { preloader->refreshAutoNextPreload(); };
    hooks.applyLoopMode = [&player](const std::optional<PlaylistItem>& item) { applyLoopMode(player, item); };
    hooks.rebindLoadedLinkedAudioIfNeeded = [currentClip] { currentClip->rebindLoadedLinkedAudioIfNeeded(); };
    hooks.preloadNextVideoForAutoplay = [preloader] { preloader->preloadNextVideoForAutoplay(); };
    hooks.loadCurrentItem = [loader](bool isAutoNextArrival) { loader->loadCurrentItem(isAutoNextArrival); };
    hooks.reconcileWebRenderers = [preloader] { preloader->reaimWebRenderers(); };
    // Gives the current target's id first, then the next one's, leaving out whichever is empty.
    // With no current target and a next one, the list holds one id, so a position in it does not
    // tell which target it was. Equal ids are not merged.
    hooks.webRenderTargetIDs = [preloader] {
        QList<QUuid> ids;
        const auto [current, next] = preloader->webRenderTargets();
        for (const auto& target : {current, next})
            if (target) ids.append(target->id);
        return ids;
    };
    return PlaylistColumnServices{playlist_, *project_,           services_.player, services_.settings,
                                  state_,    services_.transcode, std::move(hooks)};
}

// Invoking an empty std::function throws std::bad_function_call, so optional hooks go through this
// check.
void WindowController::call(const std::function<void()>& hook) const {
    if (hook) hook();
}

// The current row is watched before appearB() attaches the mirror and asks for the default
// project, so the watch is already in place when those steps touch the playlist.
void WindowController::windowDidAppear(QWidget& window) {
    appearA();
    currentClip_->watchCurrentRow();
    appearB(window);
}

// Starts the outgoing side: the sender is configured before the timer that publishes through it.
// The receiver waits for appearB(), where the player callbacks and the project are wired first.
void WindowController::appearA() {
    call(hooks_.reconfigureOSCSender);
    call(hooks_.startOSCTimer);
    call(hooks_.applyAudioRouting);
    installProviders();
}

// The providers read the player when the peer asks, never values frozen here.
void WindowController::installProviders() {
    VideoPlayer& player = services_.player;
    services_.syncEngine.setLocalOutputKindProvider([&player] { return player.activeOutputKindString(); });
    services_.syncEngine.setLocalGenlockProvider([&player] { return genlockSyncText(player.genlockStatus()); });
}

// The order is deliberate. Undo, player callbacks and the quit gate are in place before the OSC
// receiver and LTC frames can act on the playlist, and the default project is requested after the
// mirror has been attached.
void WindowController::appearB(QWidget& window) {
    log::line("APP-LIFECYCLE", "PlaylistView appeared, initializing...");
    playlist_.setUndoStack(&undoStack_);
    log::line("UNDO", "window undo manager wired");
    VideoPlayer& player = services_.player;
    // Undo can take away the very clip the player has loaded. The player is emptied then, so it
    // does not go on holding a file whose row is gone.
    playlist_.onUndoRemovedLoadedClip = [&player] { player.unloadFile(); };
    playlist_.onUndoRestore = [this] { currentClip_->undoRestore(); };
    initializeOutputDevice(player, playlist_, services_.settings, services_.navigation);
    // The player outlives this window's transport. The QPointer turns null when the handler is
    // destroyed, so an end-of-clip call arriving after that does nothing.
    QPointer<EndOfClipHandler> endOfClip(transport_->endOfClip.get());
    player.setOnVideoEnded([endOfClip] {
        if (endOfClip) endOfClip->handleVideoEnded();
    });
    shown_ = true;  // the menu commands act from here on
    mountWatch_.start();
    // This stays set when the window is hidden; the destructor clears it. projectCommands_ lives
    // just as long, so the captured this remains usable for a quit in between.
    services_.gate.confirmQuit = [this] { return projectCommands_->confirmQuit(); };
    installCloseGate(window);
    projectCommands_->reconfigureAutoSaveTimer();
    installTerminationHandler();
    installScreenObserver();
    call(hooks_.reconfigureOSCReceiver);
    call(services_.rescueMainWindow);
    services_.ltcReceiver.onFrame = [this](const LTCFrame& frame) {
        // A Backup that follows its Primary ignores incoming timecode.
        if (!services_.mirror.isFollowingPrimary() && hooks_.handleIncomingLTC) hooks_.handleIncomingLTC(frame);
    };
    services_.settingsSync.onLocalSettingsChanged = [this] {
        project_->setHasUnsavedChanges(true);
        // A settings change while the project is already unsaved changes no flag the
        // mirror watches.
        services_.mirror.projectWillChange();
    };
    services_.settingsSync.onAppliedKeys = [this](const QStringList& keys) { control_->reapplyForKeys(keys); };
    // Must be set before the key monitor hook runs: installKeyRouter() returns without a router
    // when no window is known.
    shownWindow_ = &window;
    call(hooks_.installKeyMonitor);
    call(hooks_.startAvailabilitySweep);
    installMirrorProviders(transportContext(), services_.drift);
    services_.mirror.attach(playlist_, *project_);
    projectCommands_->autoLoadDefaultProjectIfNeeded();
    scheduleLaunchArguments();
    // Catches up on a review mode that was set while the player had no reference to receive it.
    if (player.playerRef() != nullptr) player.setReviewMode(state_.reviewMode());
    log::line("APP-LIFECYCLE", "PlaylistView initialization complete");
}

// Runs inside the constructor, after transport_ and panels_ exist and before currentClip_ and
// projectCommands_ do, so nothing here may dereference those two.
void WindowController::buildControl() {
    WindowPanelControllers& panels = *panels_;
    FollowTargetPreloader* preloader = transport_->preloader.get();
    WebRowRecue* webRecue = panels.webRecue.get();
    control_ = std::make_unique<WindowControl>(WindowControlServices{
        .transport = transportContext(),
        .controllers = *transport_,
        .commandHooks = commandHooks(),
        .engineHooks = EngineConfigHooks{
            .recueLoadedWebRowForNewRaster = [webRecue] { return webRecue->recueLoadedWebRowForNewRaster(); },
            .refreshAutoNextPreload = [preloader] { preloader->refreshAutoNextPreload(); },
            .setHideCursorOnExternal = services_.setHideCursorOnExternal,
        },
        .oscReceiver = services_.oscReceiver,
        .timecodeSender = services_.timecodeSender,
        .statusSender = services_.statusSender,
        .ltcReceiver = services_.ltcReceiver,
        .countdown = services_.countdown,
        .syncInstance = services_.syncInstance,
    });
    // The hooks share this plain pointer, which holds because control_ is created once and reset
    // in the destructor after the last teardown hook has run. A part that replaces an entry
    // through controlHooks() does so after the constructor, so it is not overwritten here.
    WindowControl* control = control_.get();
    // The settings watch and the per-clip send rate start with the receiver, once shown.
    hooks_.reconfigureOSCSender = [control] { control->pushes().reconfigureOSCSender(); };
    hooks_.startOSCTimer = [control] { control->publisher().startOSCTimer(); };
    // Bound to the control's stop(), the counterpart of the start() behind reconfigureOSCReceiver,
    // and not to the publisher alone. That is why windowDidDisappear() makes no separate call for
    // the receiver.
    hooks_.stopOSCTimer = [control] { control->stop(); };
    hooks_.applyAudioRouting = [control] { control->pushes().applyAudioRouting(); };
    hooks_.reconfigureOSCReceiver = [control] { control->start(); };
    hooks_.pushTimecodeSettings = [control] { control->pushes().pushTimecodeSettings(); };
    hooks_.handleIncomingLTC = [control](const LTCFrame& frame) { control->ltcTriggers().handleIncomingLTC(frame); };
}

// Turns remote commands into calls on the same controllers that the keys use, so trims, jumps to
// the ends and the loop toggle take one path from either source. The captured pointers must
// outlive the control that keeps these hooks.
WindowCommandHooks WindowController::commandHooks() {
    WindowPanelControllers& panels = *panels_;
    PlayheadJumps* playheadJumps = panels.playheadJumps.get();
    TrimController* trim = panels.trim.get();
    JumpController* jumps = panels.jumps.get();
    AutoModeController* autoMode = transport_->autoMode.get();
    ClipVolumeController* clipVolume = panels.clipVolume.get();
    PlaylistManager* playlist = &playlist_;
    VideoPlayer* player = &services_.player;
    const AppSettings* settings = &services_.settings;
    return WindowCommandHooks{
        .jumpToStart = [playheadJumps] { playheadJumps->jumpToStart(); },
        .jumpToEnd = [playheadJumps] { playheadJumps->jumpToEnd(); },
        .setInAtPlayhead = [trim] { trim->setInAtPlayhead(); },
        .setOutAtPlayhead = [trim] { trim->setOutAtPlayhead(); },
        .clearTrim = [trim] { trim->clearTrim(); },
        .toggleLoop = [autoMode] { autoMode->toggleLoop(); },
        .selectNextInPlaylist = [playlist] { selectNextInPlaylist(*playlist); },
        .selectPreviousInPlaylist = [playlist] { selectPreviousInPlaylist(*playlist); },
        .jumpToRemaining = [jumps](double seconds) { jumps->jumpToRemaining(seconds); },
        .jumpByOffset = [jumps](double seconds) { jumps->jumpByOffset(seconds); },
        .setAllChannelsMuted =
            [player, settings](std::optional<bool> muted) { setAllChannelsMuted(*player, *settings, muted); },
        .applyClipGain = [clipVolume](double gainDB) { clipVolume->applyClipGain(gainDB); },
    };
}

// Safe to call repeatedly: an existing router is kept, so keys are not handled twice. shownWindow_
// is also null once the widget has been destroyed, and then no router is made.
void WindowController::installKeyRouter() {
    if (keyRouter_ || shownWindow_ == nullptr) return;
    QWidget& window = *shownWindow_;
    TransportControllers& transport = *transport_;
    WindowPanelControllers& panels = *panels_;
    TrimController* trim = panels.trim.get();
    TrimCommands trimCommands{
        .setInAtPlayhead = [trim] { trim->setInAtPlayhead(); },
        .setOutAtPlayhead = [trim] { trim->setOutAtPlayhead(); },
        .clearTrim = [trim] { trim->clearTrim(); },
    };
    keyRouter_ =
        std::make_unique<TransportKeyRouter>(window, transportContext(),
                                             TransportKeyTargets{
                                                 .shuttle = *transport.shuttle,
                                                 .playPause = *transport.playPause,
                                                 .stepper = *panels.stepper,
                                                 .jumps = *panels.playheadJumps,
                                                 .autoMode = *transport.autoMode,
                                                 .activation = *transport.activation,
                                                 .trim = std::move(trimCommands),
                                                 .removeSelected = [this] { call(columnCommands_.removeSelected); },
                                             });
}

// The filter sits on the application object, so it sees events bound for other widgets too. The
// guard keeps a repeated appearance from adding a second filter, which would handle the same key
// press again.
void WindowController::installCloseGate(QWidget& window) {
    if (closeKeyFilter_) return;
    closeKeyFilter_ = new CloseKeyFilter(window, services_.requestQuit, this);
    QCoreApplication::instance()->installEventFilter(closeKeyFilter_);
}

// The stored connection doubles as the guard. windowDidDisappear() empties it, which lets the next
// appearance connect afresh.
void WindowController::installTerminationHandler() {
    if (willTerminateObserver_) return;
    willTerminateObserver_ = connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                                     [this] { releaseOutputAtTermination(services_.player, services_.oscReceiver); });
}

// Unlike the close gate and the termination handler, these connections survive hiding the window;
// the flag is not reset, and Qt drops them when this object is destroyed. If the application is
// not a QGuiApplication the flag stays false, so a later appearance tries again.
void WindowController::installScreenObserver() {
    if (screenObserverInstalled_) return;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) return;
    screenObserverInstalled_ = true;
    connect(application, &QGuiApplication::screenAdded, this, &WindowController::screensChanged);
    connect(application, &QGuiApplication::screenRemoved, this, &WindowController::screensChanged);
}

void WindowController::scheduleLaunchArguments() {
    const QStringList arguments = QCoreApplication::arguments();
    // An empty action marks a window that cannot be opened. openTranscode() would return silently
    // without its service, so the entry is left empty in that case to make the loop below log it
    // instead.
    const struct {
        const char* argument;
        std::function<void()> action;
        const char* window;
    } launchActions[] = {
        {"-ORVELOOpenTranscode", services_.showTranscode ? [this] { openTranscode(); } : std::function<void()>(),
         "the transcode window"},
        {"-ORVELOOpenCountdownPreview", services_.showCountdownPreview, "the countdown preview"},
    };
    QPointer<WindowController> self(this);
    for (const auto& launch : launchActions) {
        // The whole argument must match, including case. With "-ORVELOOpenTranscode" given and
        // showTranscode set, the window opens 1.5 seconds later; with showTranscode unset, a log
        // line says that the argument was ignored.
        if (!arguments.contains(QLatin1String(launch.argument))) continue;
        if (!launch.action) {
            log::line("APP-LIFECYCLE",
                      std::string(launch.argument) + " ignored: " + launch.window + " is not available yet");
            continue;
        }
        // The action is copied because the table is gone by the time the delay ends. The QPointer
        // check covers a controller destroyed in the meantime, since the action may capture this.
        appScheduler().schedule(kLaunchArgumentDelay, [self, action = launch.action] {
            if (self) self->call(action);
        });
    }
}

// Undoes what appearB() must be able to install again. The callbacks set in the player, gate,
// mirror and receivers stay until the destructor.
void WindowController::windowDidDisappear() {
    call(hooks_.stopOSCTimer);
    shown_ = false;
    mountWatch_.stop();
    // Exchanging the member for an empty connection matters as much as disconnecting: a handle
    // left behind is what installTerminationHandler() tests.
    if (willTerminateObserver_) disconnect(std::exchange(willTerminateObserver_, {}));
    call(hooks_.removeKeyMonitor);
    projectCommands_->stopAutoSave();
    // Destroying the filter also removes it from the application. The QPointer becomes null by
    // itself, so installCloseGate() makes a new filter next time, and deleting a null one does
    // nothing.
    delete closeKeyFilter_;
}

void WindowController::newProject() {
    if (shown_) projectCommands_->newProject();
}

void WindowController::openProject() {
    if (shown_) projectCommands_->openProject();
}

void WindowController::openRecentProject(const QUrl& projectFile) {
    if (shown_) projectCommands_->openRecentProject(projectFile);
}

void WindowController::saveProject() {
    if (shown_) projectCommands_->saveProject();
}

void WindowController::saveProjectAs() {
    if (shown_) projectCommands_->saveProjectAs();
}

// Reloads through the double-click path, so the clip goes through the same steps as when its row
// is opened by hand. An index that names no row is turned away first.
void WindowController::transcodeReloadCurrentClip() {
    const int current = playlist_.currentIndex();
    if (shown_ && playlist_.namesRow(current)) transport_->activation->handleDoubleClick(current);
}

// Passes no row to tick, where showTranscode() passes the given id. Both test for the callback and
// not for shown_.
void WindowController::openTranscode() {
    if (services_.showTranscode) services_.showTranscode(playlist_, *project_, std::nullopt);
}

void WindowController::showTranscode(const QUuid& itemID) {
    if (services_.showTranscode) services_.showTranscode(playlist_, *project_, itemID);
}

void WindowController::screensChanged() {
    handleProgrammeDisplayLoss(services_.player, services_.settings, services_.screens);
}

}  // namespace orvelo
