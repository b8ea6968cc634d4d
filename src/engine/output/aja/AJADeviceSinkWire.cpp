// The AJA sink's wire plans on the card: which plan the 4K transport asks for, whether the
// card can route it, and the settled-wire check that, once the output has run for about
// half a second, reads back what each connector of the plan really sends.

#include "engine/output/aja/AJADeviceSink.h"

#include <algorithm>
#include <cmath>

#include "engine/base/EngineSettings.h"
#include "engine/output/SerialWorkQueue.h"
#include "log/Log.h"

namespace orvelo::engine {

using namespace devices::aja;

namespace {

// Read by readTransportSelection ahead of the card's own register; a value outside 0 to
// kTransportLast counts as no override.
constexpr const char* kTransportOverrideKey = "AJA4KTransportOverride";
// The control application's switch that turns automatic payload identifiers off.
constexpr uint32_t kAutoPayloadIdOffRegister = 10525;
constexpr uint32_t kQuadSwapRegister = 10522;
constexpr uint32_t kThreeGTransportRegister = 10122;
constexpr uint32_t kAudioControlSystem1Register = 24;
constexpr uint32_t kAudioControlSystem3Register = 278;
// The floor for the countdown in armSettledWireLog: it takes over below about 15 fps, and a rate
// of 0 still gets a check after 8 frames.
constexpr int kMinimumSettleFrames = 8;

// One worker for every sink's checks; it never takes the engine's sink mutex.
SerialWorkQueue& wireLogQueue() {
    static SerialWorkQueue queue("ORVELO wirelog");
    return queue;
}

// Negative, so that it can't be mistaken for a level of 0 or 1 or for a payload byte of 0 to 255.
constexpr int kNotChecked = -1;

// What each connector of a plan must send: Level B (1) or A (0), and the first byte of
// the payload identifier; kNotChecked where the plan or the card leaves nothing to compare.
struct WireExpectation {
    int levelB = kNotChecked;
    int payloadId = kNotChecked;
};

// highRate only decides the payload byte of Square Division, and twelveGSdi only whether a single
// cable has a payload byte to compare. A single cable never has its level compared, and HD has
// nothing but its level. On a card without twelveGSdi a single cable therefore leaves both fields
// at kNotChecked, and the verdict rests on the transmit state and the audio.
WireExpectation expectationOf(AjaWirePlan plan, bool highRate, bool twelveGSdi) {
    switch (plan) {
    case AjaWirePlan::DualLink3GLevelBSdi34:
    case AjaWirePlan::DualLink3GLevelBSdi12: return {1, 0x96};
    case AjaWirePlan::QuadLink3GLevelA: return {0, 0x97};
    case AjaWirePlan::SquareDivision: return {0, highRate ? 0x89 : 0x85};
    case AjaWirePlan::SingleCable12G: return {kNotChecked, twelveGSdi ? 0xCE : kNotChecked};
    case AjaWirePlan::SingleCable6G: return {kNotChecked, twelveGSdi ? 0xC0 : kNotChecked};
    case AjaWirePlan::HdOnSdi3: return {0, kNotChecked};
    case AjaWirePlan::None: break;
    }
    return {};
}

// Keeps three states apart in the log: 1, 0, and -1 for a reading the card did not give.
int flag(const std::optional<bool>& value) { return value ? int(*value) : -1; }

std::string crosspointFeeding(const AjaCard& card, AjaInputCrosspoint input) {
    const std::optional<AjaOutputCrosspoint> output = card.connectedOutput(input);
    return output ? outputCrosspointName(*output) : "?";
}

}  // namespace

// The settings override wins over the card's register, and fromOverride tells the caller which one
// answered. On false, with no valid override and no card or no readable register, transport is
// left as it was. The card's value is passed on without a range check, so resolveWirePlan has to
// cope with unknown numbers.
bool AJADeviceSink::readTransportSelection(uint32_t& transport, bool& fromOverride) const {
    fromOverride = false;
    const std::optional<int64_t> override = engineSettings()->readInteger(kTransportOverrideKey);
    // Compared as 64-bit before the narrowing: 4294967296 would otherwise turn into 0 and pass for
    // a valid transport.
    if (override && *override >= 0 && *override <= int64_t(kTransportLast)) {
        transport = uint32_t(*override);
        fromOverride = true;
        return true;
    }
    const std::optional<uint32_t> setting = card_ ? card_->readVirtualRegister(kTransportRegister) : std::nullopt;
    if (!setting) return false;
    transport = *setting;
    return true;
}

// The format is judged first, so an HD format gets HdOnSdi3 whatever the transport says. Both quad
// transports give Square Division, and only 2SI goes on to ask the card, so card_ must be set by
// then. Each way out of the 2SI branch that finds no multi-cable route falls back to the single
// cable that fits the frame rate.
AJADeviceSink::WirePlan AJADeviceSink::resolveWirePlan(AjaVideoFormat format, uint32_t transport) const {
    if (!isFourKClassFormat(format)) return WirePlan::HdOnSdi3;
    if (transport == kTransportQuadTwoWires || transport == kTransportQuadFourWires) return WirePlan::SquareDivision;
    const WirePlan singleCable = isHighRateFormat(format) ? WirePlan::SingleCable12G : WirePlan::SingleCable6G;
    // Catches every remaining transport, numbers without a name included.
    if (transport != kTransport2si) return singleCable;

    if (legacyRouting_) {
        log::line("AJA-SINK", "legacy routing: 2SI is driven as a single cable on SDI3, as before b302");
        return singleCable;
    }
    const AjaCardFeatures features = card_->features();
    // The multi-cable plans start in the 425 muxes and are chosen only where all four connectors
    // exist, so one unmet condition is enough to fall back. The log line prints all three values
    // to show which it was.
    if (features.twelveGRouting || !features.mux425 || features.sdiOutputs < uint32_t(kSdiConnectors)) {
        log::line("AJA-SINK", log::format("2SI multi-cable is not routable on this device (12gRouting=%d 425mux=%d "
                                          "sdiOuts=%d) \u2014 using %s",
                                          int(features.twelveGRouting), int(features.mux425), int(features.sdiOutputs),
                                          wirePlanName(singleCable).c_str()));
        return singleCable;
    }
    // Order is preference: the lower rates try SDI3 and SDI4 first and take SDI1 and SDI2 only if
    // that pair can't be routed. High rates have just the four-connector plan. A candidate that
    // fails has already logged its missing routes, even when the next one succeeds.
    const std::vector<WirePlan> candidates =
        isHighRateFormat(format) ? std::vector{WirePlan::QuadLink3GLevelA}
                                 : std::vector{WirePlan::DualLink3GLevelBSdi34, WirePlan::DualLink3GLevelBSdi12};
    for (const WirePlan candidate : candidates) {
        if (isPlanRoutable(candidate)) return candidate;
    }
    log::warning("AJA-SINK",
                 log::format("2SI multi-cable could not be routed \u2014 using %s", wirePlanName(singleCable).c_str()));
    return singleCable;
}

// Every route is asked, so that the log names each one the card lacks.
bool AJADeviceSink::isPlanRoutable(WirePlan plan) const {
    // Without a table there is nothing to ask, so the plan is taken as routable instead of being
    // refused.
    if (!card_->features().crosspointTable) return true;
    bool routable = true;
    for (const auto& [input, output] : wirePlanConnections(plan)) {
        // No answer from the card counts as a route it can't make.
        if (card_->canConnect(input, output).value_or(false)) continue;
        routable = false;
        log::warning("AJA-SINK", log::format("%s: the card cannot connect %s <- %s", wirePlanName(plan).c_str(),
                                             inputCrosspointName(input).c_str(), outputCrosspointName(output).c_str()));
    }
    return routable;
}

// The frame count is stored last, because a positive count is what sets
// noteFrameTransferredForWireLog going; by then the plan and rate that the check will read are in
// place. At 59.94 fps the count is lround(29.97) = 30 frames, at 23.976 it is 12, and at 10 fps
// the 5 is raised to 8.
void AJADeviceSink::armSettledWireLog(WirePlan plan, AjaVideoFormat format, double fps) {
    wireLogPlan_ = int32_t(plan);
    wireLogHighRate_ = isHighRateFormat(format);
    wireLogFramesLeft_ = std::max(kMinimumSettleFrames, int(std::lround(fps * 0.5)));
}

// Called once per transferred frame. It counts the armed window down, and the call that takes the
// count from 1 to 0 posts the check to the worker, so the card is read back there and not on the
// calling thread.
void AJADeviceSink::noteFrameTransferredForWireLog() {
    int32_t left = wireLogFramesLeft_.load();
    if (left < 1) return;
    // Read before the count goes down, so that a reconfigure in between stands the check down.
    const uint64_t generationValue = wireLogGeneration_->load();
    // A failed exchange reloads left, so a cancel in between ends the loop at 0 instead of driving
    // the count negative, and a new count is honoured.
    while (left >= 1 && !wireLogFramesLeft_.compare_exchange_weak(left, left - 1)) {
    }
    // left still holds the value from before the decrement, so with 8 armed only the eighth call
    // gets past here.
    if (left != 1) return;
    // The job owns a share of the generation counter and compares it before it touches the sink
    // through this.
    wireLogQueue().post([this, generation = wireLogGeneration_, generationValue] {
        if (generation->load() == generationValue) logSettledWireState(generation, generationValue);
    });
}

// The order matters: zeroing the count stops further frames from posting, and the new generation
// makes a check that has not started return before it uses the sink. Only then is the queue
// drained.
void AJADeviceSink::cancelSettledWireLog() {
    wireLogFramesLeft_ = 0;
    wireLogGeneration_->fetch_add(1);
    wireLogQueue().drain();
}

// Runs on the wire log worker. It logs the raw state first, even when there is no plan to verify,
// then walks the plan's connectors and collects one bracketed detail for each. A single failing
// connector turns the whole verdict into MISMATCH.
void AJADeviceSink::logSettledWireState(const std::shared_ptr<std::atomic<uint64_t>>& generation, uint64_t value) {
    logSdiOutputState(*card_, "settled");
    const auto plan = WirePlan(wireLogPlan_.load());
    if (plan == WirePlan::None) return;
    const AjaCardFeatures features = card_->features();
    WireExpectation expected = expectationOf(plan, wireLogHighRate_.load(), features.twelveGSdi);
    // With automatic identifiers switched off the payload byte says nothing about the plan, so
    // only the level, if the plan has one, and the audio are compared. An unreadable register
    // counts as automatic.
    if (card_->readVirtualRegister(kAutoPayloadIdOffRegister).value_or(0) != 0) expected.payloadId = kNotChecked;

    std::string detail;
    bool anyFailed = false;
    bool audioCompared = false;
    for (int connector = 1; connector <= kSdiConnectors; ++connector) {
        // Bit 0 is SDI1: a mask of 0xC checks connectors 3 and 4. Connectors that are routed but
        // don't transmit are skipped.
        if ((wirePlanTransmitMask(plan) & (1u << (connector - 1))) == 0) continue;
        const AjaChannel link = channelFromNumber(connector);
        // A card with fixed directions has no transmit switch to read. On a bidirectional one, an
        // unreadable switch counts as not transmitting and fails the connector.
        const bool transmitting = !features.bidirectionalSdi || card_->sdiTransmitEnable(link).value_or(false);
        const AjaSdiOutputSignal signal = card_->sdiOutputSignal(link).value_or(AjaSdiOutputSignal{});
        // The first byte sits at the top of the word: 0x89CA0001 gives 0x89.
        const int payloadId = int(signal.payloadIdA >> 24);
        bool passed = transmitting;
        detail += log::format(" SDI%d[%s%s 0x%02X", connector, transmitting ? "" : "NOT TRANSMITTING ",
                              signal.threeGLevelB ? "Level B" : "Level A/1.5G", payloadId);
        if (expected.payloadId != kNotChecked && payloadId != expected.payloadId) {
            detail += log::format(" want 0x%02X", unsigned(expected.payloadId));
            passed = false;
        }
        if (expected.levelB != kNotChecked && int(signal.threeGLevelB) != expected.levelB) {
            detail += " wrong level";
            passed = false;
        }

        const std::optional<bool> embedder = card_->audioOutputEmbedder(link);
        const std::optional<AjaAudioSystem> system = card_->sdiOutputAudioSystem(link);
        const std::optional<AjaAudioSystem> secondSystem = card_->sdiOutputDs2AudioSystem(link);
        // The second data stream's audio system is needed only under Level B. A missing reading is
        // noted in the detail but does not fail the connector.
        if (!embedder || !system || (signal.threeGLevelB && !secondSystem)) {
            detail += " audio not checked";
        } else {
            audioCompared = true;
            if (!*embedder) {
                detail += " AUDIO EMBEDDER OFF";
                passed = false;
            } else if (*system != audioSystem_ || (signal.threeGLevelB && *secondSystem != audioSystem_)) {
                detail += " AUDIO FROM WRONG SYSTEM";
                passed = false;
            } else {
                detail += " audio ok";
            }
        }
        detail += "]";
        anyFailed = anyFailed || !passed;
    }

    // Tested after the last read, since a reconfigure halfway through would mix the old wiring
    // with the new in one verdict.
    if (generation->load() != value) {
        log::line("AJA-SDI", log::format("verify %s: superseded by a reconfigure", wirePlanName(plan).c_str()));
        return;
    }
    // A failure comes first, whatever else was compared; a connector that isn't transmitting is
    // enough. PASS needs a level or payload byte to have been compared, and audio that could not
    // be read then shows only in the detail.
    const char* verdict = anyFailed                                                             ? "MISMATCH"
                          : expected.levelB != kNotChecked || expected.payloadId != kNotChecked ? "PASS"
                          : audioCompared ? "audio PASS, signal NOT CHECKED (nothing to compare for this plan on this "
                                            "device)"
                                          : "NOT CHECKED (nothing to compare for this plan on this device)";
    log::line("AJA-SDI", log::format("verify %s: %s \u2014%s", wirePlanName(plan).c_str(), verdict, detail.c_str()));
}

// Only reads the card, so it can be called with any label at any stage. Readings the card does not
// give appear as -1 or "?" where the field allows it.
void AJADeviceSink::logSdiOutputState(const AjaCard& card, const std::string& label) {
    const AjaCardFeatures features = card.features();
    const int outputs = std::min(kSdiConnectors, int(features.sdiOutputs));
    for (int connector = 1; connector <= outputs; ++connector) {
        const AjaChannel link = channelFromNumber(connector);
        const std::optional<AjaSdiOutputSignal> signal = card.sdiOutputSignal(link);
        // Stands in for an unreadable signal so that the payload identifiers can still be printed;
        // the -1 under 3G, 3Gb and A>B tells that they were not read.
        const AjaSdiOutputSignal shown = signal.value_or(AjaSdiOutputSignal{});
        const std::optional<bool> embedder = card.audioOutputEmbedder(link);
        const std::optional<AjaAudioSystem> system = card.sdiOutputAudioSystem(link);
        const std::optional<AjaAudioSystem> secondSystem = card.sdiOutputDs2AudioSystem(link);
        // Shown only when all three readings are there. Systems are printed counting from 1, so
        // the enum's 0 appears as "sys 1".
        const std::string audio =
            embedder && system && secondSystem
                ? log::format("%s from sys %d/%d", *embedder ? "on" : "OFF", int(*system) + 1, int(*secondSystem) + 1)
                : "?";
        log::line("AJA-SDI", log::format("%s SDIOut%d: tx=%d 3G=%d 3Gb=%d A>B=%d in=%s ds2=%s VPID-A=0x%08X "
                                         "VPID-B=0x%08X audio=%s",
                                         label.c_str(), connector, flag(card.sdiTransmitEnable(link)),
                                         signal ? int(shown.threeG) : -1, signal ? int(shown.threeGLevelB) : -1,
                                         signal ? int(shown.levelAToB) : -1,
                                         crosspointFeeding(card, sdiOutputInput(connector, false)).c_str(),
                                         crosspointFeeding(card, sdiOutputInput(connector, true)).c_str(),
                                         shown.payloadIdA, shown.payloadIdB, audio.c_str()));
    }

    // The register values in this line and the next have no mark for a failed read: they show as
    // 0.
    const uint32_t transport = card.readVirtualRegister(kTransportRegister).value_or(0);
    log::line(
        "AJA-SDI",
        log::format("%s card: SDI3 link 6G=%d 12G=%d, TSI=%d squares=%d multiFormat=%d, autoVPID=%s, "
                    "Control Panel: 4K transport=%u (%s) quadSwap=%u 3Gtransport=%u",
                    label.c_str(), flag(card.sdiOut6G(AjaChannel::Channel3)),
                    flag(card.sdiOut12G(AjaChannel::Channel3)), flag(card.twoSampleInterleave(AjaChannel::Channel1)),
                    flag(card.squareDivision(AjaChannel::Channel1)), flag(card.multiFormatMode()),
                    card.readVirtualRegister(kAutoPayloadIdOffRegister).value_or(0) != 0 ? "OFF" : "on", transport,
                    transportName(transport).c_str(), card.readVirtualRegister(kQuadSwapRegister).value_or(0),
                    card.readVirtualRegister(kThreeGTransportRegister).value_or(0)));

    const AjaAudioSystemFlags audioFlags =
        card.audioSystemFlags(AjaAudioSystem::System1).value_or(AjaAudioSystemFlags{});
    log::line("AJA-SDI", log::format("%s audio: system 1 channels=%u nonPCM=%d encoded=%d multiLink=%d erase=%d, "
                                     "control sys1=0x%08X sys3=0x%08X",
                                     label.c_str(), card.numberAudioChannels(AjaAudioSystem::System1).value_or(0),
                                     int(audioFlags.nonPcm), int(audioFlags.encoded), int(audioFlags.multiLink),
                                     int(audioFlags.erase), card.readRegister(kAudioControlSystem1Register).value_or(0),
                                     card.readRegister(kAudioControlSystem3Register).value_or(0)));
}

}  // namespace orvelo::engine
