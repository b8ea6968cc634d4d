/*
 * Extends the mirror's test setup for relayed commands and timed starts. The link is connected
 * from the start, and the role decides which side's conditions are set. The mirror's questions
 * about the window are answered from members the test can change, while the gates it arms and the
 * commands it delivers are recorded. A test then compares these records with the messages sent.
 */
#include "RelayWorld.h"

#include "sync/mirror/RelayCommands.h"

namespace orvelo::test {

namespace {

// Picks the payloads of one type and keeps their order; messages of other types are skipped.
template <class Record>
std::vector<Record> sentOf(const std::vector<SyncMessage>& sent) {
    std::vector<Record> found;
    for (const SyncMessage& message : sent) {
        if (const auto* record = std::get_if<Record>(&message.payload)) found.push_back(*record);
    }
    return found;
}

}  // namespace

// The base class has already installed the mirror. The link state is set directly on the engine,
// so the mirror's hook for a link coming up does not run here as it does in linkUp.
RelayWorld::RelayWorld(SyncRole role) : MirrorWorld(role) {
    engine.setLinkState(SyncLinkState::connected);
    engine.setPeerBuild(320);
    engine.setLocalOutputKindProvider([this] { return localOutputKind; });
    engine.providers().setIsPlaying([this] { return localPlaying; });
    // A Primary starts with a peer that mirrors and has a display output, and with firing enabled;
    // any other role starts without local control. A test of the opposite condition has to change
    // these afterwards.
    if (role == SyncRole::primary) {
        engine.setPeerMirroring(true);
        engine.setPeerOutputKind(QStringLiteral("display"));
        settings.syncFiringEnabled.set(true);
    } else {
        mirror.setLocalControl(false);
    }
    // No real window exists: arming a gate stores its time and cancelling one raises a count, so a
    // test can check both without playback.
    mirror.setWindowProviders(SyncMirrorWindowProviders{
        .localClipIndex = [this] { return clipIndex; },
        .armPlayGate = [this](std::int64_t localNs) { armedGates.push_back(localNs); },
        .cancelPlayGate = [this] { ++cancelledGates; },
        .alignedPlayDeadline = [this](double leadMs) { return onGrid(leadMs); },
        .markSample = [this] { return sample; },
    });
    // The pending times are fetched inside the delivery itself, so each is stored with the command
    // it arrived with. A command other than play does not ask for a play gate, and one that is not
    // like a seek does not ask for a seek gate; the cue landing is asked for each time.
    mirror.setRelayDelivery([this](const OSCCommand& command) {
        Delivery delivery{command, now(), 0, 0};
        if (command.kind() == OSCCommand::Case::play) delivery.playGateNs = mirror.takePendingPlayGateNs();
        if (isSeekLike(command)) delivery.seekGateNs = mirror.takePendingSeekGateNs();
        delivery.cueLandingNs = mirror.takePendingCueLandingNs();
        delivered.push_back(delivery);
    });
}

std::vector<SyncMessage::Relay> RelayWorld::relays() const { return sentOf<SyncMessage::Relay>(sent); }

std::vector<SyncMessage::PlayFire> RelayWorld::fires() const { return sentOf<SyncMessage::PlayFire>(sent); }

std::vector<SyncMessage::PlayReady> RelayWorld::readies() const { return sentOf<SyncMessage::PlayReady>(sent); }

std::vector<SyncMessage::FrameMark> RelayWorld::marks() const { return sentOf<SyncMessage::FrameMark>(sent); }

// Leaves out the times, for tests that compare just which commands arrived and in what order.
std::vector<OSCCommand> RelayWorld::deliveredCommands() const {
    std::vector<OSCCommand> commands;
    for (const Delivery& delivery : delivered) commands.push_back(delivery.command);
    return commands;
}

}  // namespace orvelo::test
