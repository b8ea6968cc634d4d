// The AJA sink's configure: a raster and rate become a running AutoCirculate output,
// routed to the connectors of the wire plan, with audio embedded, timecode prepared and a
// reference chosen. Configuring the running format again only refreshes the baselines.

#include "engine/output/aja/AJADeviceSink.h"

#include <algorithm>

#include "engine/base/EngineSettings.h"
#include "log/Log.h"

namespace orvelo::engine {

using namespace devices::aja;

namespace {

constexpr const char* kLegacyRoutingKey = "AJAOutputLegacyRouting";
constexpr uint32_t kRingFrames = uint32_t(AJADeviceSink::kRingEndFrame - AJADeviceSink::kRingStartFrame + 1);

constexpr const char* kClassicTransportHint =
    " (b300 and earlier ignored 2SI and drove one 12G/6G cable on SDI3; to get that back: with ORVELO closed, "
    "add \"AJA4KTransportOverride\": {\"i\": \"5\"} to ~/.config/orvelo/settings.json, or set the AJA Control "
    "Panel to 12G/6G 1 wire)";

bool hasConnector(uint32_t mask, int connector) { return (mask & (1u << (connector - 1))) != 0; }

void warnUnless(bool succeeded, const char* step) {
    if (!succeeded) log::warning("AJA-SINK", log::format("WARNING: %s failed", step));
}

}  // namespace

bool AJADeviceSink::configure(const VideoFormatSpec& spec) {
    if (!opened_) return false;
    if (spec.fps > 0) fallbackFps_ = spec.fps;
    if (!acRunning_) stopLeftoverAutoCirculate();

    const AjaVideoFormat format = selectFormat(spec.width, spec.height, spec.fps);
    const bool sameFormat = configured_ && format == videoFormat_;
    log::line("AJA-SINK", log::format("configure: source %dx%d @ %.3f fps -> NTV2 fmt %d (was %d, %s)", spec.width,
                                      spec.height, spec.fps, int(format), int(videoFormat_),
                                      sameFormat ? "short-circuit (no device change)" : "full reconfigure"));
    if (sameFormat && acRunning_) return configureShortCircuit(spec);
    return configureFull(spec, format);
}

// Another run may have left AutoCirculate going on any of the first four channels.
void AJADeviceSink::stopLeftoverAutoCirculate() {
    for (int channel = 1; channel <= kSdiConnectors; ++channel)
        card_->autoCirculateStop(channelFromNumber(channel), true);
}

bool AJADeviceSink::configureShortCircuit(const VideoFormatSpec& spec) {
    currentSpec_ = spec;
    if (const auto status = card_->autoCirculateStatus(channel_)) meter_.resetDropBaseline(status->framesDropped);
    lastError_.clear();
    log::line("AJA-SINK", log::format("configure: format already matches (%dx%d @ %.3f fps), no-op", spec.width,
                                      spec.height, spec.fps));
    if (isFourKClassFormat(videoFormat_) && transportKnown_) announceTransportChange();
    logSdiOutputState(*card_, "short-circuit");
    return true;
}

// A transport changed while the output runs takes effect at the next full configure; say
// so once per new value.
void AJADeviceSink::announceTransportChange() {
    uint32_t transport = 0;
    bool fromOverride = false;
    if (!readTransportSelection(transport, fromOverride)) return;
    if (transport == lastTransport_ || int64_t(transport) == announcedTransport_) return;
    announcedTransport_ = int32_t(transport);
    log::line("AJA-SINK", log::format("4K transport is now %u (%s) but the output is still running '%s' (set up for "
                                      "%u, %s). It takes effect the next time the output is re-engaged or the output "
                                      "format changes.",
                                      transport, transportName(transport).c_str(), wirePlanName(wirePlan_).c_str(),
                                      lastTransport_, transportName(lastTransport_).c_str()));
}

bool AJADeviceSink::configureFull(const VideoFormatSpec& spec, AjaVideoFormat format) {
    cancelSettledWireLog();
    if (acRunning_) {
        card_->autoCirculateStop(channel_, true);
        acRunning_ = false;
    }
    if (configured_) {
        card_->unsubscribeOutputVerticalEvent(channel_);
        card_->disableChannel(channel_);
        configured_ = false;
    }

    const WirePlan oldPlan = wirePlan_;
    videoFormat_ = format;
    frameBufferFormat_ = AjaPixelFormat::YCbCr10;
    const AjaCardFeatures features = card_->features();
    const RoutingAbilities abilities{features.crosspointTable, features.twelveGSdi && !features.twelveGRouting,
                                     features.bidirectionalSdi};

    const bool previousLegacyRouting = legacyRouting_;
    legacyRouting_ = engineSettings()->readBool(kLegacyRoutingKey).value_or(false);
    if (legacyRouting_)
        log::line("AJA-SINK",
                  "AJAOutputLegacyRouting is set: card written as b300 did (no second-stream clearing, no "
                  "connector bookkeeping, SDI Out 1 embedder only)");

    bool fromOverride = false;
    const uint32_t transport = chooseTransport(format, fromOverride);
    const WirePlan plan = resolveWirePlan(format, transport);
    if (isFourKClassFormat(format))
        log::line("AJA-SINK", log::format("4K transport %u (%s%s) -> %s%s", transport, transportName(transport).c_str(),
                                          fromOverride ? ", app override" : "", wirePlanName(plan).c_str(),
                                          isMultiLink2siPlan(plan) && !fromOverride ? kClassicTransportHint : ""));
    switchMultiFormatOffFor(plan);

    std::vector<AjaChannel> channels{channel_};
    if (plan == WirePlan::SquareDivision)
        channels = {AjaChannel::Channel1, AjaChannel::Channel2, AjaChannel::Channel3, AjaChannel::Channel4};
    else if (isFourKClassFormat(format))
        channels = {AjaChannel::Channel1, AjaChannel::Channel2};
    if (!card_->enableChannels(channels, false))
        log::warning("AJA-SINK", log::format("WARNING: EnableChannels failed (set size=%zu)", channels.size()));

    if (!card_->setVideoFormat(channels, format)) {
        lastError_ = "SetVideoFormat failed on AJA device";
        log::error("AJA-SINK",
                   log::format("%s (fmt=%d, setsize=%zu)", lastError_.c_str(), int(format), channels.size()));
        legacyRouting_ = previousLegacyRouting;
        return false;
    }
    const AjaVideoFormat actual = card_->videoFormat(channel_).value_or(AjaVideoFormat::Unknown);
    log::line("AJA-SINK", log::format("SetVideoFormat OK: wanted=%d actual=%d%s", int(format), int(actual),
                                      actual != format ? "  <-- MISMATCH (card not ready?)" : ""));
    if (!card_->setFrameBufferFormat(channels, frameBufferFormat_)) {
        lastError_ = "SetFrameBufferFormat failed on AJA device";
        log::error("AJA-SINK", lastError_);
        legacyRouting_ = previousLegacyRouting;
        return false;
    }

    setUpChannels(channels);
    releaseConnectorsLeaving(oldPlan, plan, abilities);
    setFrameModes(plan, format);
    setLinkSpeeds(plan, abilities, false);
    const bool everyRouteMade = routePlan(plan, abilities);
    if (plan != WirePlan::DualLink3GLevelBSdi34 && plan != WirePlan::DualLink3GLevelBSdi12) {
        if (!legacyRouting_) clearSecondStreams(plan);
        setLinkSpeeds(plan, abilities, true);
    }
    log::line("AJA-SINK", log::format("routing: %s (fmt=%d%s)", wirePlanName(plan).c_str(), int(format),
                                      everyRouteMade ? "" : ", SOME ROUTES REJECTED"));
    switchPlanToTransmit(plan, abilities);
    wirePlan_ = plan;

    setUpAudio(plan, format);
    setUpTimecode(plan);
    chooseReference(format);
    // A new format or reference makes a new frame grid.
    lastInterruptWallNs_ = 0;
    if (const AjaStandard standard = standardOf(format); standard != AjaStandard::Invalid)
        card_->setSdiOutputStandard(channel_, standard);

    if (!initAutoCirculateRing()) {
        lastError_ = "AutoCirculateInitForOutput failed on AJA device";
        log::error("AJA-SINK", log::format("%s (ch=%d frames=%d..%d audSys=%d)", lastError_.c_str(), int(channel_),
                                           kRingStartFrame, kRingEndFrame, int(audioSystem_)));
        return false;
    }
    if (!card_->autoCirculateStart(channel_)) {
        lastError_ = "AutoCirculateStart failed on AJA device";
        log::error("AJA-SINK", lastError_);
        card_->autoCirculateStop(channel_, true);
        return false;
    }
    finishConfigure(spec);
    return true;
}

uint32_t AJADeviceSink::chooseTransport(AjaVideoFormat format, bool& fromOverride) {
    announcedTransport_ = -1;
    fromOverride = false;
    if (!isFourKClassFormat(format)) return kTransportAuto;
    uint32_t transport = kTransportAuto;
    if (readTransportSelection(transport, fromOverride)) {
        lastTransport_ = transport;
        transportKnown_ = true;
        return transport;
    }
    if (transportKnown_) {
        log::warning("AJA-SINK", log::format("4K transport could not be read \u2014 keeping %u (%s)", lastTransport_,
                                             transportName(lastTransport_).c_str()));
        return lastTransport_;
    }
    log::warning("AJA-SINK", "4K transport could not be read \u2014 assuming Auto");
    return kTransportAuto;
}

// 2SI over several cables needs multi-format mode off. The defaults key is written before
// the switch, so that a run that dies right after still puts the mode back.
void AJADeviceSink::switchMultiFormatOffFor(WirePlan plan) {
    if (!isMultiLink2siPlan(plan) || !card_->features().multiFormat) return;
    if (!card_->multiFormatMode().value_or(false)) return;
    const std::string key = defaultsKey("AJAMultiFormatWasOn");
    engineSettings()->writeBool(key, true);
    if (card_->setMultiFormatMode(false)) {
        multiFormatWasOn_ = true;
        log::line("AJA-SINK",
                  "multi-format mode was on \u2014 switched off for 2SI multi-cable, put back when the "
                  "output is released");
    } else if (!multiFormatWasOn_) {
        engineSettings()->remove(key);
    }
}

void AJADeviceSink::setUpChannels(const std::vector<AjaChannel>& channels) {
    for (int connector = 1; connector <= kSdiConnectors; ++connector) {
        card_->setLevelAToLevelBConversion(channelFromNumber(connector), false);
        card_->setRgbLevelAConversion(channelFromNumber(connector), false);
    }
    card_->setVancMode(channels, AjaVancMode::Off);
    for (const AjaChannel channel : channels) card_->setVancShiftNormal(channel);
    card_->setMode(channel_, AjaMode::Display);
    card_->subscribeOutputVerticalEvent(channel_);
    card_->setSquareDivision(channel_, false);
    card_->setTwoSampleInterleave(channel_, false);
}

void AJADeviceSink::releaseConnectorsLeaving(WirePlan oldPlan, WirePlan plan, const RoutingAbilities& abilities) {
    if (!abilities.bidirectionalSdi || legacyRouting_) return;
    const uint32_t wasTransmitting = switchedOnMask_ | wirePlanTransmitMask(oldPlan);
    for (int connector = 1; connector <= kSdiConnectors; ++connector) {
        if (!hasConnector(wasTransmitting, connector) || hasConnector(wirePlanTransmitMask(plan), connector)) continue;
        if (card_->setSdiTransmitEnable(channelFromNumber(connector), false))
            switchedOnMask_ &= ~(1u << (connector - 1));
        log::line("AJA-SINK",
                  log::format("SDI%d is not part of '%s' \u2014 transmit off", connector, wirePlanName(plan).c_str()));
    }
}

void AJADeviceSink::setFrameModes(WirePlan plan, AjaVideoFormat format) {
    if (plan == WirePlan::SquareDivision)
        card_->setSquareDivision(channel_, true);
    else
        card_->setTwoSampleInterleave(channel_, isFourKClassFormat(format));
}

// Before routing, SDI 3 leaves 6G and 12G unless a single-cable plan needs them; after
// routing, a single-cable plan gets its own link speed.
void AJADeviceSink::setLinkSpeeds(WirePlan plan, const RoutingAbilities& abilities, bool afterRouting) {
    if (!abilities.sdi3TwelveGWithoutTwelveGRouting) return;
    const bool singleCable = plan == WirePlan::SingleCable12G || plan == WirePlan::SingleCable6G;
    if (!afterRouting) {
        if (singleCable) return;
        card_->setSdiOut12G(AjaChannel::Channel3, false);
        card_->setSdiOut6G(AjaChannel::Channel3, false);
    } else if (plan == WirePlan::SingleCable12G) {
        card_->setSdiOut6G(AjaChannel::Channel3, false);
        card_->setSdiOut12G(AjaChannel::Channel3, true);
    } else if (plan == WirePlan::SingleCable6G) {
        card_->setSdiOut12G(AjaChannel::Channel3, false);
        card_->setSdiOut6G(AjaChannel::Channel3, true);
    }
}

bool AJADeviceSink::routePlan(WirePlan plan, const RoutingAbilities& abilities) {
    bool everyRouteMade = true;
    for (const auto& [input, output] : wirePlanConnections(plan)) {
        if (card_->connect(input, output, abilities.crosspointTable)) continue;
        everyRouteMade = false;
        log::line("AJA-SINK", log::format("route REJECTED by the card: %s <- %s", inputCrosspointName(input).c_str(),
                                          outputCrosspointName(output).c_str()));
    }
    return everyRouteMade;
}

// A second stream left connected by another program would turn a single link into a
// dual link on the wire.
void AJADeviceSink::clearSecondStreams(WirePlan plan) {
    for (int connector = 1; connector <= kSdiConnectors; ++connector) {
        if (!hasConnector(wirePlanRoutedMask(plan), connector)) continue;
        const AjaInputCrosspoint secondStream = sdiOutputInput(connector, true);
        const std::optional<AjaOutputCrosspoint> source = card_->connectedOutput(secondStream);
        if (!source || *source == AjaOutputCrosspoint::Black) continue;
        const bool cleared = card_->disconnect(secondStream);
        log::line("AJA-SINK",
                  log::format("SDIOut%d second stream was left on %s \u2014 %s", connector,
                              outputCrosspointName(*source).c_str(), cleared ? "cleared" : "COULD NOT be cleared"));
    }
}

// The bookkeeping is written before the connectors switch, so that a run that dies in
// between still has them released by the next one.
void AJADeviceSink::switchPlanToTransmit(WirePlan plan, const RoutingAbilities& abilities) {
    if (!abilities.bidirectionalSdi) return;
    const uint32_t transmitMask = wirePlanTransmitMask(plan);
    if (!legacyRouting_) {
        for (int connector = 1; connector <= kSdiConnectors; ++connector) {
            if (!hasConnector(transmitMask, connector)) continue;
            if (!card_->sdiTransmitEnable(channelFromNumber(connector)).value_or(false))
                switchedOnMask_ |= 1u << (connector - 1);
        }
        persistSwitchedOnMask();
    }
    for (int connector = 1; connector <= kSdiConnectors; ++connector) {
        if (!hasConnector(transmitMask, connector)) continue;
        if (!card_->setSdiTransmitEnable(channelFromNumber(connector), true))
            log::warning("AJA-SINK", log::format("WARNING: SetSDITransmitEnable(SDI%d, true) failed", connector));
    }
}

void AJADeviceSink::setUpAudio(WirePlan plan, AjaVideoFormat format) {
    const AjaCardFeatures features = card_->features();
    audioSystem_ = features.audioSystems >= 2 ? AjaAudioSystem(int32_t(channel_)) : AjaAudioSystem::System1;
    audioChannels_ = isTwoKWideHdFormat(format) ? 8 : 16;
    warnUnless(card_->setNumberAudioChannels(uint32_t(audioChannels_), audioSystem_), "SetNumberAudioChannels");
    warnUnless(card_->setAudioRate(AjaAudioRate::Rate48k, audioSystem_), "SetAudioRate(48k)");
    card_->setAudioBufferSize(AjaAudioBufferSize::Big, audioSystem_);
    warnUnless(card_->setSdiOutputAudioSystem(channel_, audioSystem_), "SetSDIOutputAudioSystem(SDI1)");
    warnUnless(card_->setSdiOutputDs2AudioSystem(channel_, audioSystem_), "SetSDIOutputDS2AudioSystem(SDI1)");

    if (!legacyRouting_) {
        std::vector<AjaChannel> fed;
        const int outputs = std::min(kSdiConnectors, int(features.sdiOutputs));
        for (int connector = 1; connector <= outputs; ++connector) {
            if (hasConnector(wirePlanRoutedMask(plan), connector)) fed.push_back(channelFromNumber(connector));
        }
        if (!fed.empty()) {
            bool firstStream = true;
            bool secondStream = true;
            for (const AjaChannel output : fed) {
                firstStream = card_->setSdiOutputAudioSystem(output, audioSystem_) && firstStream;
                secondStream = card_->setSdiOutputDs2AudioSystem(output, audioSystem_) && secondStream;
            }
            warnUnless(firstStream, "SetSDIOutputAudioSystem(fed outputs)");
            warnUnless(secondStream, "SetSDIOutputAudioSystem(fed outputs, second stream)");
        }
        for (const AjaChannel output : fed) {
            const std::optional<bool> wasOn = card_->audioOutputEmbedder(output);
            if (!card_->setAudioOutputEmbedder(output, true))
                log::warning("AJA-SINK", log::format("WARNING: could not switch the audio embedder on for SDI%d",
                                                     channelNumber(output)));
            else if (wasOn == false)
                log::line("AJA-SINK",
                          log::format("SDI%d audio embedder was OFF \u2014 switched on", channelNumber(output)));
        }
    }
    warnUnless(card_->setAudioLoopBack(AjaAudioLoopBack::Off, audioSystem_), "SetAudioLoopBack(off)");
    if (features.hdmiOutputs > 0) {
        card_->setHdmiOutAudioRate(AjaAudioRate::Rate48k);
        card_->setHdmiOutAudioFormat(AjaHdmiAudioFormat::Lpcm);
        card_->setHdmiOutAudioSource8Channel(audioSystem_);
    }
}

void AJADeviceSink::setUpTimecode(WirePlan plan) {
    tcIndex_ = timecodeIndexOf(channel_, false);
    tcIndexLtc_ = timecodeIndexOf(channel_, true);
    card_->setRp188Mode(channel_, AjaRp188Mode::Output);
    card_->disableRp188Bypass(channel_);
    if (!isMultiLink2siPlan(plan)) return;
    for (int connector = 1; connector <= kSdiConnectors; ++connector) {
        const AjaChannel link = channelFromNumber(connector);
        if (link == channel_ || !hasConnector(wirePlanTransmitMask(plan), connector)) continue;
        card_->setRp188Mode(link, AjaRp188Mode::Output);
        card_->disableRp188Bypass(link);
    }
}

// A reference of the other clock family (1000 versus 1001 rates) would make the output
// hunt; the card then runs free.
void AJADeviceSink::chooseReference(AjaVideoFormat format) {
    const AjaVideoFormat reference = card_->referenceVideoFormat();
    if (reference == AjaVideoFormat::Unknown) {
        card_->setReference(AjaReferenceSource::FreeRun);
        log::line("AJA-SINK", "reference: FREERUN (no genlock present)");
    } else if (isMultiFormatCompatible(frameRateOf(format), frameRateOf(reference))) {
        card_->setReference(AjaReferenceSource::External);
        log::line("AJA-SINK", log::format("reference: EXTERNAL (genlock present, refFmt=%d)", int(reference)));
    } else {
        card_->setReference(AjaReferenceSource::FreeRun);
        log::warning("AJA-SINK",
                     log::format("reference: FREERUN \u2014 genlock present (refFmt=%d) but its clock family "
                                 "can't lock output fmt=%d; free-running instead of letting the output hunt",
                                 int(reference), int(format)));
    }
}

void AJADeviceSink::finishConfigure(const VideoFormatSpec& spec) {
    cardFrameNs_ = int64_t(1e9 / framesPerSecond(frameRateOf(videoFormat_)));
    stallWatch_.clear();
    configured_ = true;
    acRunning_ = true;
    transfersSinceConfigure_ = 0;
    currentSpec_ = spec;
    logSdiOutputState(*card_, "post-config");
    armSettledWireLog(wirePlan_, videoFormat_, spec.fps);
    ioDiagRestart(true);
    {
        std::lock_guard lock(idleMutex_);
        idleDirty_ = true;
    }
    lastError_.clear();
    if (const auto status = card_->autoCirculateStatus(channel_)) meter_.noteConfigured(*status);
    log::line("AJA-SINK",
              log::format("configured: %dx%d @ %.3f fps -> NTV2 fmt %d, ring=%u, audioSys=%d ch=%d", spec.width,
                          spec.height, spec.fps, int(videoFormat_), kRingFrames, int(audioSystem_), audioChannels_));
}

}  // namespace orvelo::engine
