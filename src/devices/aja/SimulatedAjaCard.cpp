/*
 * Answers the card's identity, ownership, channel, routing, connector, register, audio, timecode
 * and reference calls from memory. A typical call takes mutex_, checks that the card is plugged
 * in, checks its channel, connector or audio system index, and only then reads or writes the
 * matching array entry. A setter reports a refused request as false, and a query with an optional
 * result reports it as an empty one. Calls for test code skip the plugged-in check, so a test can
 * still inspect and change an unplugged card. Format and reference changes are also passed on to
 * the per-channel timings under the same lock.
 */
#include "devices/aja/SimulatedAjaCard.h"

#include "devices/aja/CardClock.h"

namespace orvelo::devices::aja {

// Seeds the changeable state from the configuration, faults included, so a card can begin
// unplugged or already leased. Multi-format starts on only if the configuration asks for it and
// the features allow it. One clock reading is copied into the timings of all channels, which gives
// them a common start. The configured reference signal is stored but locks nothing yet, because
// the reference source starts as FreeRun.
SimulatedAjaCard::SimulatedAjaCard(const SimulatedCardConfig& config)
    : config_(config), pluggedIn_(!config.faults.unplugged), failingTransfers_(config.faults.failingTransfers),
      taskMode_(config.taskMode), multiFormat_(config.multiFormatOn && config.features.multiFormat),
      owner_(config.faults.leasedTo), referenceSignal_(config.reference), virtualRegisters_(config.virtualRegisters),
      router_(config.features, config.faults.unroutable), timings_(kAjaMaxChannels, VerticalTiming(cardClockNowNs())) {
    // Enough for minutes of output before the record list first grows.
    records_.reserve(1 << 14);
}

// Returns a copy made under the lock, so the caller can walk it while the card goes on recording.
// The cost grows with the number of records.
std::vector<TransferRecord> SimulatedAjaCard::transfers() const {
    std::lock_guard lock(mutex_);
    return records_;
}

uint64_t SimulatedAjaCard::failedTransferCount() const {
    std::lock_guard lock(mutex_);
    return failedTransfers_;
}

AjaTaskMode SimulatedAjaCard::currentTaskMode() const {
    std::lock_guard lock(mutex_);
    return taskMode_;
}

AjaReferenceSource SimulatedAjaCard::currentReference() const {
    std::lock_guard lock(mutex_);
    return referenceSource_;
}

std::optional<AjaStreamOwner> SimulatedAjaCard::currentOwner() const {
    std::lock_guard lock(mutex_);
    return owner_;
}

SimulatedChannelSettings SimulatedAjaCard::channelSettings(AjaChannel channel) const {
    std::lock_guard lock(mutex_);
    // The check protects the array index only: a channel below kAjaMaxChannels but beyond the
    // card's frame stores gets its stored entry, not a fresh default.
    return isValid(channel) ? channels_[size_t(channel)] : SimulatedChannelSettings{};
}

SimulatedAudioSettings SimulatedAjaCard::audioSettings(AjaAudioSystem system) const {
    std::lock_guard lock(mutex_);
    return isValid(system) ? audioSystems_[size_t(system)] : SimulatedAudioSettings{};
}

// Takes no lock, so it can land in the middle of another call: one that has passed its present()
// check still finishes. Settings survive unplugging and are there again when the card is plugged
// back in.
void SimulatedAjaCard::setPluggedIn(bool pluggedIn) { pluggedIn_.store(pluggedIn); }

void SimulatedAjaCard::failTransfers(uint32_t count) {
    std::lock_guard lock(mutex_);
    // Replaces the stored count and does not add to it, so 0 cancels the request.
    failingTransfers_ = count;
}

void SimulatedAjaCard::setReferenceSignal(AjaVideoFormat format) {
    std::lock_guard lock(mutex_);
    referenceSignal_ = format;
    // The timings hold their own locked state, so a changed signal has to be passed on before the
    // lock is released.
    followReferenceLocked();
}

// Expects mutex_ to be held by the caller. Locking it here would deadlock, since std::mutex is not
// recursive.
void SimulatedAjaCard::followReferenceLocked() {
    // Both parts are needed: External with an Unknown signal gives false, and so does a known
    // signal while the source is FreeRun. Only External with a known format gives true.
    const bool locked = referenceSource_ == AjaReferenceSource::External && referenceSignal_ != AjaVideoFormat::Unknown;
    // One reading serves all channels, so they change over at the same instant and do not drift
    // apart by the time the loop takes.
    const int64_t now = cardClockNowNs();
    for (VerticalTiming& timing : timings_) timing.setLocked(locked, now);
}

void SimulatedAjaCard::setVirtualRegister(uint32_t number, uint32_t value) {
    std::lock_guard lock(mutex_);
    // Inserts a number not seen before and overwrites a known one. Only this map changes, not the
    // configuration's copy.
    virtualRegisters_[number] = value;
}

// Bounds the connector by what this card has: with 4 SDI outputs, indexes 0 to 3 pass and 4 fails.
// Callers index connectors_ straight after this check, so sdiOutputs must not exceed
// kAjaMaxChannels.
bool SimulatedAjaCard::hasConnector(AjaChannel connector) const {
    return int(connector) >= 0 && uint32_t(connector) < config_.features.sdiOutputs;
}

// Identity.

bool SimulatedAjaCard::isOpen() const { return present() && !config_.faults.openRefused; }
// Does not look at openRefused, so a plugged-in card that refuses to open still reports ready.
bool SimulatedAjaCard::isDeviceReady() const { return present(); }
// The plain identity answers read the constant config_, so they need no lock and stay the same
// while the card is unplugged.
std::string SimulatedAjaCard::displayName() const { return config_.name; }
std::string SimulatedAjaCard::description() const { return config_.description; }
uint32_t SimulatedAjaCard::deviceId() const { return config_.deviceId; }
AjaCardFeatures SimulatedAjaCard::features() const { return config_.features; }
std::string SimulatedAjaCard::driverConnectionType() const { return config_.driverConnectionType; }

uint64_t SimulatedAjaCard::serialNumber() const {
    uint64_t number = 0;
    // Packs the characters big-endian, one byte each: "AB" gives 0x41 << 8 | 0x42 = 0x4142. Beyond
    // eight characters the first ones are shifted out, and an empty serial gives 0. The cast to
    // uint8_t stops a negative char from setting all the higher bits.
    for (char c : config_.serial) number = (number << 8) | uint8_t(c);
    return number;
}

std::optional<std::string> SimulatedAjaCard::serialNumberText() const {
    // A card configured without a serial gives no text at all, whereas serialNumber() gives 0 for
    // it.
    if (!present() || config_.serial.empty()) return std::nullopt;
    return config_.serial;
}

// Must stay free of locking, because setVideoFormat calls it with mutex_ already held.
bool SimulatedAjaCard::canDoVideoFormat(AjaVideoFormat format) const {
    // A width of 0 marks a format that has no picture size to play, so it is refused even on a 4K
    // card.
    if (displayWidth(format) == 0) return false;
    // Without 4K support the limit is 2048 pixels, inclusive: a width of 1920 or 2048 passes, 3840
    // does not.
    return config_.features.fourK || displayWidth(format) <= 2048;
}

std::optional<AjaDriverVersion> SimulatedAjaCard::driverVersion() const {
    if (!present()) return std::nullopt;
    return config_.driverVersion;
}

std::optional<AjaFirmware> SimulatedAjaCard::firmware() const {
    if (!present()) return std::nullopt;
    return config_.firmware;
}

// Stream ownership and task mode.

std::optional<AjaTaskMode> SimulatedAjaCard::taskMode() const {
    std::lock_guard lock(mutex_);
    if (!present()) return std::nullopt;
    return taskMode_;
}

bool SimulatedAjaCard::setTaskMode(AjaTaskMode mode) {
    std::lock_guard lock(mutex_);
    if (!present()) return false;
    taskMode_ = mode;
    return true;
}

// Takes the lease if it is free or already held by the same code and process, so acquiring twice
// is harmless. Both parts must match: if process 100 holds it, process 200 is refused even with
// the same code. Leases are not counted, so one release ends a lease acquired twice.
bool SimulatedAjaCard::acquireStream(AjaAppCode code, int32_t processId) {
    std::lock_guard lock(mutex_);
    if (!present()) return false;
    // Like the driver, the card does not look whether the holder still runs.
    if (owner_ && (owner_->code != code || owner_->processId != processId)) return false;
    owner_ = AjaStreamOwner{code, processId};
    return true;
}

bool SimulatedAjaCard::releaseStream(AjaAppCode code, int32_t processId) {
    std::lock_guard lock(mutex_);
    // Only the exact holder can release. A second release returns false because the owner is
    // already gone.
    if (!present() || !owner_ || owner_->code != code || owner_->processId != processId) return false;
    owner_.reset();
    return true;
}

std::optional<AjaStreamOwner> SimulatedAjaCard::streamingApplication() const {
    std::lock_guard lock(mutex_);
    // An empty result can mean an unplugged card or a free one; the caller cannot tell them apart
    // from this call alone.
    if (!present()) return std::nullopt;
    return owner_;
}

std::optional<bool> SimulatedAjaCard::multiFormatMode() const {
    std::lock_guard lock(mutex_);
    if (!present()) return std::nullopt;
    return multiFormat_;
}

bool SimulatedAjaCard::setMultiFormatMode(bool on) {
    std::lock_guard lock(mutex_);
    // A card without the feature refuses both values, even switching off a mode that is already
    // off.
    if (!present() || !config_.features.multiFormat) return false;
    multiFormat_ = on;
    return true;
}

// Channels and formats.

bool SimulatedAjaCard::enableChannels(const AjaChannelSet& channels, bool disableOthers) {
    std::lock_guard lock(mutex_);
    if (!present()) return false;
    // This runs before any channel is checked, so a call that ends in false may still have
    // switched the others off.
    if (disableOthers) {
        for (SimulatedChannelSettings& settings : channels_) settings.enabled = false;
    }
    // One bad channel does not stop the rest: with 4 frame stores, indexes 3 and 5 leave 3
    // enabled, skip 5 and return false.
    bool allValid = true;
    for (AjaChannel channel : channels) {
        if (isValid(channel) && uint32_t(channel) < config_.features.frameStores)
            channels_[size_t(channel)].enabled = true;
        else
            allValid = false;
    }
    return allValid;
}

bool SimulatedAjaCard::disableChannel(AjaChannel channel) {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel)) return false;
    channels_[size_t(channel)].enabled = false;
    return true;
}

bool SimulatedAjaCard::setVideoFormat(const AjaChannelSet& channels, AjaVideoFormat format) {
    std::lock_guard lock(mutex_);
    if (!present() || !canDoVideoFormat(format)) return false;
    // Checks the whole set before changing anything, so a refusal leaves all formats as they were.
    // The second loop relies on this when it indexes without checks.
    for (AjaChannel channel : channels) {
        if (!isValid(channel) || uint32_t(channel) >= config_.features.frameStores) return false;
    }
    // Read once for the whole set, so channels that play one picture together start the new format
    // at the same instant.
    const int64_t now = cardClockNowNs();
    for (AjaChannel channel : channels) {
        channels_[size_t(channel)].format = format;
        // The timing needs the format too, so the stored setting and the timing are changed
        // together under one lock.
        timings_[size_t(channel)].setFormat(format, now);
    }
    return true;
}

std::optional<AjaVideoFormat> SimulatedAjaCard::videoFormat(AjaChannel channel) const {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel)) return std::nullopt;
    return channels_[size_t(channel)].format;
}

// Checks the channels but does not store the pixel format, so it cannot be read back. An empty set
// succeeds on a plugged-in card.
bool SimulatedAjaCard::setFrameBufferFormat(const AjaChannelSet& channels, AjaPixelFormat) {
    std::lock_guard lock(mutex_);
    if (!present()) return false;
    for (AjaChannel channel : channels) {
        if (!isValid(channel)) return false;
    }
    return true;
}

bool SimulatedAjaCard::setMode(AjaChannel channel, AjaMode mode) {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel)) return false;
    channels_[size_t(channel)].mode = mode;
    return true;
}

// Like setFrameBufferFormat, this only validates the set; the mode leaves no trace.
bool SimulatedAjaCard::setVancMode(const AjaChannelSet& channels, AjaVancMode) {
    std::lock_guard lock(mutex_);
    if (!present()) return false;
    for (AjaChannel channel : channels) {
        if (!isValid(channel)) return false;
    }
    return true;
}

bool SimulatedAjaCard::setVancShiftNormal(AjaChannel channel) {
    std::lock_guard lock(mutex_);
    return present() && isValid(channel);
}

bool SimulatedAjaCard::setLevelAToLevelBConversion(AjaChannel connector, bool on) {
    std::lock_guard lock(mutex_);
    // Bounded by the array and not by hasConnector, so a connector index beyond the card's SDI
    // outputs is accepted and stored as well.
    if (!present() || !isValid(connector)) return false;
    connectors_[size_t(connector)].levelAToB = on;
    return true;
}

bool SimulatedAjaCard::setRgbLevelAConversion(AjaChannel connector, bool) {
    std::lock_guard lock(mutex_);
    return present() && isValid(connector);
}

bool SimulatedAjaCard::setSquareDivision(AjaChannel channel, bool on) {
    std::lock_guard lock(mutex_);
    // Only switching on needs 4K support. Switching off works on any card, so setup code can clear
    // the mode without asking first.
    if (!present() || !isValid(channel) || (on && !config_.features.fourK)) return false;
    channels_[size_t(channel)].squareDivision = on;
    return true;
}

std::optional<bool> SimulatedAjaCard::squareDivision(AjaChannel channel) const {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel)) return std::nullopt;
    return channels_[size_t(channel)].squareDivision;
}

bool SimulatedAjaCard::setTwoSampleInterleave(AjaChannel channel, bool on) {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel) || (on && !config_.features.fourK)) return false;
    // Independent of squareDivision: setting one does not clear the other, so a caller that
    // changes layout has to reset the old one itself.
    channels_[size_t(channel)].twoSampleInterleave = on;
    return true;
}

std::optional<bool> SimulatedAjaCard::twoSampleInterleave(AjaChannel channel) const {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel)) return std::nullopt;
    return channels_[size_t(channel)].twoSampleInterleave;
}

bool SimulatedAjaCard::setSdiOutputStandard(AjaChannel connector, AjaStandard standard) {
    std::lock_guard lock(mutex_);
    // Judges the request without storing the standard. Any value but Invalid passes on a connector
    // the card has.
    return present() && hasConnector(connector) && standard != AjaStandard::Invalid;
}

// Router.

bool SimulatedAjaCard::connect(AjaInputCrosspoint input, AjaOutputCrosspoint output, bool validate) {
    std::lock_guard lock(mutex_);
    // An unplugged card leaves the routing untouched. Otherwise the router's own verdict is the
    // result, so false can also mean a refused route.
    return present() && router_.connect(input, output, validate);
}

bool SimulatedAjaCard::disconnect(AjaInputCrosspoint input) {
    std::lock_guard lock(mutex_);
    if (!present()) return false;
    // The router's answer is not consulted: on a plugged-in card this reports success whatever was
    // connected.
    router_.disconnect(input);
    return true;
}

std::optional<bool> SimulatedAjaCard::canConnect(AjaInputCrosspoint input, AjaOutputCrosspoint output) const {
    std::lock_guard lock(mutex_);
    // No crosspoint table means the question cannot be answered, which differs from false, a route
    // known to be impossible.
    if (!present() || !config_.features.crosspointTable) return std::nullopt;
    return router_.canConnect(input, output);
}

std::optional<AjaOutputCrosspoint> SimulatedAjaCard::connectedOutput(AjaInputCrosspoint input) const {
    std::lock_guard lock(mutex_);
    if (!present()) return std::nullopt;
    return router_.connectedOutput(input);
}

// SDI connectors.

bool SimulatedAjaCard::setSdiTransmitEnable(AjaChannel connector, bool transmit) {
    std::lock_guard lock(mutex_);
    if (!present() || !hasConnector(connector)) return false;
    // Connectors that cannot receive always transmit.
    if (!config_.features.bidirectionalSdi) return transmit;
    // Reached only on bidirectional cards. On the others a request to transmit succeeds and one to
    // receive fails, both without touching this flag.
    connectors_[size_t(connector)].transmit = transmit;
    return true;
}

std::optional<bool> SimulatedAjaCard::sdiTransmitEnable(AjaChannel connector) const {
    std::lock_guard lock(mutex_);
    if (!present() || !hasConnector(connector)) return std::nullopt;
    // One-way connectors read as transmitting without a look at the stored flag, which the setter
    // never changes for them and which still holds its initial false.
    return !config_.features.bidirectionalSdi || connectors_[size_t(connector)].transmit;
}

bool SimulatedAjaCard::setSdiOut6G(AjaChannel connector, bool on) {
    std::lock_guard lock(mutex_);
    // Only SDI 3 of a 12G-capable card carries 6G or 12G.
    if (!present() || connector != AjaChannel::Channel3 || !config_.features.twelveGSdi) return false;
    // The 6G and 12G flags are stored separately; setting one leaves the other as it was.
    connectors_[size_t(connector)].sixG = on;
    return true;
}

bool SimulatedAjaCard::setSdiOut12G(AjaChannel connector, bool on) {
    std::lock_guard lock(mutex_);
    if (!present() || connector != AjaChannel::Channel3 || !config_.features.twelveGSdi) return false;
    connectors_[size_t(connector)].twelveG = on;
    return true;
}

std::optional<bool> SimulatedAjaCard::sdiOut6G(AjaChannel connector) const {
    std::lock_guard lock(mutex_);
    if (!present() || !hasConnector(connector)) return std::nullopt;
    // Can be asked of any connector the card has, though only SDI 3 can be set; the others keep
    // reading false.
    return connectors_[size_t(connector)].sixG;
}

std::optional<bool> SimulatedAjaCard::sdiOut12G(AjaChannel connector) const {
    std::lock_guard lock(mutex_);
    if (!present() || !hasConnector(connector)) return std::nullopt;
    return connectors_[size_t(connector)].twelveG;
}

// Registers.

std::optional<uint32_t> SimulatedAjaCard::readVirtualRegister(uint32_t number) const {
    std::lock_guard lock(mutex_);
    if (!present()) return std::nullopt;
    const auto found = virtualRegisters_.find(number);
    // A number that was never set reads as 0. An empty result is kept for an unplugged card.
    return found == virtualRegisters_.end() ? 0 : found->second;
}

std::optional<uint32_t> SimulatedAjaCard::readRegister(uint32_t number) const {
    // No lock is needed, since these registers live in the constant configuration. Virtual
    // registers are a separate map and do not show up here.
    if (!present()) return std::nullopt;
    const auto found = config_.registers.find(number);
    return found == config_.registers.end() ? 0 : found->second;
}

// Audio.

bool SimulatedAjaCard::setNumberAudioChannels(uint32_t channels, AjaAudioSystem system) {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(system) || uint32_t(system) >= config_.features.audioSystems) return false;
    // Accepts 1 to 16 inclusive; 0 or 17 is refused and the earlier count stays.
    if (channels < 1 || channels > 16) return false;
    audioSystems_[size_t(system)].channels = channels;
    return true;
}

std::optional<uint32_t> SimulatedAjaCard::numberAudioChannels(AjaAudioSystem system) const {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(system) || uint32_t(system) >= config_.features.audioSystems) return std::nullopt;
    return audioSystems_[size_t(system)].channels;
}

bool SimulatedAjaCard::setAudioRate(AjaAudioRate rate, AjaAudioSystem system) {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(system) || uint32_t(system) >= config_.features.audioSystems) return false;
    audioSystems_[size_t(system)].rate = rate;
    return true;
}

// The size is accepted but not kept; only the audio system's index decides the result.
bool SimulatedAjaCard::setAudioBufferSize(AjaAudioBufferSize, AjaAudioSystem system) {
    std::lock_guard lock(mutex_);
    return present() && isValid(system) && uint32_t(system) < config_.features.audioSystems;
}

bool SimulatedAjaCard::setAudioLoopBack(AjaAudioLoopBack mode, AjaAudioSystem system) {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(system) || uint32_t(system) >= config_.features.audioSystems) return false;
    audioSystems_[size_t(system)].loopBack = mode;
    return true;
}

bool SimulatedAjaCard::setSdiOutputAudioSystem(AjaChannel connector, AjaAudioSystem system) {
    std::lock_guard lock(mutex_);
    // The system is checked against kAjaMaxChannels alone, unlike in the audio setters above,
    // which also compare it with the card's own audioSystems count.
    if (!present() || !hasConnector(connector) || !isValid(system)) return false;
    connectors_[size_t(connector)].audioSystem = system;
    return true;
}

bool SimulatedAjaCard::setSdiOutputDs2AudioSystem(AjaChannel connector, AjaAudioSystem system) {
    std::lock_guard lock(mutex_);
    if (!present() || !hasConnector(connector) || !isValid(system)) return false;
    // Kept apart from the main audio system, so the two can name different systems on one
    // connector.
    connectors_[size_t(connector)].ds2AudioSystem = system;
    return true;
}

std::optional<AjaAudioSystem> SimulatedAjaCard::sdiOutputAudioSystem(AjaChannel connector) const {
    std::lock_guard lock(mutex_);
    if (!present() || !hasConnector(connector)) return std::nullopt;
    return connectors_[size_t(connector)].audioSystem;
}

std::optional<AjaAudioSystem> SimulatedAjaCard::sdiOutputDs2AudioSystem(AjaChannel connector) const {
    std::lock_guard lock(mutex_);
    if (!present() || !hasConnector(connector)) return std::nullopt;
    return connectors_[size_t(connector)].ds2AudioSystem;
}

bool SimulatedAjaCard::setAudioOutputEmbedder(AjaChannel connector, bool on) {
    std::lock_guard lock(mutex_);
    if (!present() || !hasConnector(connector)) return false;
    connectors_[size_t(connector)].embedder = on;
    return true;
}

std::optional<bool> SimulatedAjaCard::audioOutputEmbedder(AjaChannel connector) const {
    std::lock_guard lock(mutex_);
    if (!present() || !hasConnector(connector)) return std::nullopt;
    return connectors_[size_t(connector)].embedder;
}

// The simulated card plays plain PCM on single links and never erases.
std::optional<AjaAudioSystemFlags> SimulatedAjaCard::audioSystemFlags(AjaAudioSystem system) const {
    if (!present() || !isValid(system) || uint32_t(system) >= config_.features.audioSystems) return std::nullopt;
    return AjaAudioSystemFlags{};
}

// The HDMI audio calls store nothing: they succeed when the card is plugged in and has an HDMI
// output.
bool SimulatedAjaCard::setHdmiOutAudioRate(AjaAudioRate) { return present() && config_.features.hdmiOutputs > 0; }

bool SimulatedAjaCard::setHdmiOutAudioFormat(AjaHdmiAudioFormat) {
    return present() && config_.features.hdmiOutputs > 0;
}

bool SimulatedAjaCard::setHdmiOutAudioSource8Channel(AjaAudioSystem system) {
    return present() && config_.features.hdmiOutputs > 0 && isValid(system) &&
           uint32_t(system) < config_.features.audioSystems;
}

// Timecode.

bool SimulatedAjaCard::setRp188Mode(AjaChannel channel, AjaRp188Mode mode) {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel)) return false;
    // Reduced to one flag: any mode other than Output is stored as false.
    channels_[size_t(channel)].rp188Output = mode == AjaRp188Mode::Output;
    return true;
}

bool SimulatedAjaCard::disableRp188Bypass(AjaChannel channel) {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel)) return false;
    // The bypass starts as true, so a false read back shows that this call was made for the
    // channel.
    channels_[size_t(channel)].rp188Bypass = false;
    return true;
}

// Reference.

std::optional<AjaReferenceSource> SimulatedAjaCard::reference() const {
    std::lock_guard lock(mutex_);
    if (!present()) return std::nullopt;
    return referenceSource_;
}

bool SimulatedAjaCard::setReference(AjaReferenceSource source) {
    std::lock_guard lock(mutex_);
    if (!present()) return false;
    referenceSource_ = source;
    // Must follow the assignment, because followReferenceLocked reads referenceSource_; called
    // earlier, it would apply the old source.
    followReferenceLocked();
    return true;
}

AjaVideoFormat SimulatedAjaCard::referenceVideoFormat() const {
    std::lock_guard lock(mutex_);
    // Reports the signal at the reference input whichever source is chosen, so a format here does
    // not mean the outputs are locked to it. Unknown stands for no signal as well as for an
    // unplugged card.
    return present() ? referenceSignal_ : AjaVideoFormat::Unknown;
}

}  // namespace orvelo::devices::aja
