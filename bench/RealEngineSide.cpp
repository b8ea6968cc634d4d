/*
 * Builds the parts in dependency order: settings first, then the player that is handed them, then
 * the providers, controllers and dispatcher, which all reach the player through context(). A card
 * that does not come up is only recorded in failure_, and construction carries on. Teardown
 * unhooks the callbacks first, then frees the parts in reverse order.
 */
#include "RealEngineSide.h"

#include "mainwindow/window/MirrorProviders.h"

#include <QObject>

#include <atomic>

namespace orvelo::bench {

RealEngineSide::RealEngineSide(const QString& name, SyncEngine& engine, UserDefaults& defaults, const QString& folder,
                               const std::string& outputStableId)
    : mirrorSide(name, engine, defaults, folder, {}), state_(defaults) {
    // The window's parts take the simulated player's place behind the mirror and drift.
    mirrorSide.player.reset();
    AppSettings& settings = mirrorSide.settings;
    settings.oscRxEnabled.set(false);
    // The card and its fixed 1080p25 output are chosen before the player is built on these
    // settings and initialises its device.
    settings.selectedOutputStableID.set(QString::fromStdString(outputStableId));
    settings.defaultOutputFormat.set(AJAOutputFormat::hd1080p25);
    settings.outputMode.set(AJAOutputMode::fixed);

    player_ = std::make_unique<VideoPlayer>(VideoPlayerServices{settings, mirrorSide.mirror, meters_, navigation_});
    if (!player_->initializeAJADevice())
        failure_ = name.toStdString() + ": the card " + outputStableId + " did not come up";
    // The link asks on its own thread: it reads a copy the player's signal keeps current.
    auto playing = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(player_.get(), &VideoPlayer::playbackStateChanged, player_.get(),
                     [playing, player = player_.get()] { *playing = player->isPlaying(); });
    // Captures the shared flag, not the player, so a call from the link's thread never touches
    // player_; the flag lives as long as either lambda holds it.
    engine.providers().setIsPlaying([playing] { return playing->load(); });

    installMirrorProviders(context(), mirrorSide.drift);
    // Relocation requests are answered at once with no value.
    controllers_ = std::make_unique<TransportControllers>(
        context(), [](const RelocationRequest&, auto done) { done(std::nullopt); });
    dispatcher_ =
        std::make_unique<OSCCommandDispatcher>(context(), *controllers_, WindowCommandHooks{}, oscReceiver_, 1);
    dispatcher_->reconfigureOSCReceiver();
}

RealEngineSide::~RealEngineSide() {
    mirrorSide.mirror.setRelayDelivery(nullptr);
    // Must come before player_.reset(), because context() dereferences the player.
    removeMirrorProviders(context(), mirrorSide.drift);
    mirrorSide.engine.providers().setIsPlaying(nullptr);
    // Goes before the controllers, which it was constructed with.
    dispatcher_.reset();
    controllers_.reset();
    player_.reset();
}

// Needs a live player_ and project.
TransportContext RealEngineSide::context() {
    return {state_,           mirrorSide.playlist, *mirrorSide.project,
            *player_,         mirrorSide.settings, mirrorSide.mirror,
            mirrorSide.engine};
}

}  // namespace orvelo::bench
