/*
 * Lets code written against the AjaCard interface run without hardware, while a test steers the
 * card and inspects it from the side. A configuration fixes the card's abilities and starting
 * faults; calls through the interface then change per-channel, per-connector and per-audio-system
 * entries, which the matching queries read back. Since the program and a test may call at the same
 * time, changeable state sits behind one mutex, apart from the plugged-in flag and the frame
 * number reader, which are atomic. The routing, the ring and the timing of a channel are left to
 * helper types that the card owns.
 */
#pragma once

// A simulated AJA card. It keeps every setting it is given, paces each AutoCirculate
// ring by its own clock, records every transfer compactly and shows the faults its
// configuration or a test asks for (unplugged, failing transfers, a stream lease held by
// another process, crosspoints it cannot route, a wrong payload identifier).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "devices/aja/AjaCard.h"
#include "devices/aja/SimulatedCardConfig.h"
#include "devices/aja/SimulatedRing.h"
#include "devices/aja/SimulatedRouter.h"
#include "devices/aja/TransferRecord.h"
#include "devices/aja/VerticalTiming.h"

namespace orvelo::devices::aja {

// What a channel was told, as a test of the sink reads it back.
struct SimulatedChannelSettings {
    bool enabled = false;
    // Stays Unknown until a setVideoFormat call that covers this channel succeeds.
    AjaVideoFormat format = AjaVideoFormat::Unknown;
    AjaMode mode = AjaMode::Invalid;
    bool squareDivision = false;
    bool twoSampleInterleave = false;
    bool subscribed = false;
    bool rp188Output = false;
    // Starts as true, unlike the other flags, so a test can see whether disableRp188Bypass was
    // called.
    bool rp188Bypass = true;
};

// Holds only the audio settings that can be read back. The buffer size is accepted by the card but
// has no field here.
struct SimulatedAudioSettings {
    // The setter keeps this between 1 and 16.
    uint32_t channels = 8;
    AjaAudioRate rate = AjaAudioRate::Rate48k;
    // Starts as On, so a sink that needs loop back off has to say so and a test can tell whether
    // it did.
    AjaAudioLoopBack loopBack = AjaAudioLoopBack::On;
};

// Reads the number a v210 picture carries (the test clips' frame band); -1 when none.
using FrameNumberReader = int64_t (*)(const uint8_t* v210, int width, int height, size_t rowBytes);

// Has two groups of callers. The overrides behave like a real card and fail or come back empty
// when it is unplugged, identity texts and the like aside. The methods without override serve
// tests and work in either state.
class SimulatedAjaCard : public AjaCard {
public:
    // The configuration is copied, so the caller's object may change or go away afterwards without
    // affecting the card.
    explicit SimulatedAjaCard(const SimulatedCardConfig& config);

    // What the card was given and what it did.
    std::vector<TransferRecord> transfers() const;
    uint64_t failedTransferCount() const;
    // This and the next two reads answer even while the card is unplugged, where taskMode(),
    // reference() and streamingApplication() do not. A test can thus check what was left behind
    // after a removal.
    AjaTaskMode currentTaskMode() const;
    AjaReferenceSource currentReference() const;
    std::optional<AjaStreamOwner> currentOwner() const;
    // Defaults for a channel or audio system the card does not have.
    SimulatedChannelSettings channelSettings(AjaChannel channel) const;
    SimulatedAudioSettings audioSettings(AjaAudioSystem system) const;

    // Faults and changes a test makes while the card runs.
    void setPluggedIn(bool pluggedIn);
    bool isPluggedIn() const { return pluggedIn_.load(); }
    void failTransfers(uint32_t count);
    // Takes effect at once if the external reference is chosen; otherwise the signal is remembered
    // until it is. Unknown removes the signal.
    void setReferenceSignal(AjaVideoFormat format);
    void setVirtualRegister(uint32_t number, uint32_t value);
    // May be swapped while the card runs, since the pointer is atomic. Being a plain function
    // pointer, the reader carries no state of its own.
    void setFrameNumberReader(FrameNumberReader reader) { frameNumberReader_.store(reader); }

    bool isOpen() const override;
    bool isDeviceReady() const override;
    std::string displayName() const override;
    std::string description() const override;
    uint64_t serialNumber() const override;
    std::optional<std::string> serialNumberText() const override;
    uint32_t deviceId() const override;
    AjaCardFeatures features() const override;
    bool canDoVideoFormat(AjaVideoFormat format) const override;
    std::optional<AjaDriverVersion> driverVersion() const override;
    std::optional<AjaFirmware> firmware() const override;
    std::string driverConnectionType() const override;

    std::optional<AjaTaskMode> taskMode() const override;
    bool setTaskMode(AjaTaskMode mode) override;
    bool acquireStream(AjaAppCode code, int32_t processId) override;
    bool releaseStream(AjaAppCode code, int32_t processId) override;
    std::optional<AjaStreamOwner> streamingApplication() const override;
    std::optional<bool> multiFormatMode() const override;
    bool setMultiFormatMode(bool on) override;

    bool enableChannels(const AjaChannelSet& channels, bool disableOthers) override;
    bool disableChannel(AjaChannel channel) override;
    bool setVideoFormat(const AjaChannelSet& channels, AjaVideoFormat format) override;
    std::optional<AjaVideoFormat> videoFormat(AjaChannel channel) const override;
    bool setFrameBufferFormat(const AjaChannelSet& channels, AjaPixelFormat format) override;
    bool setMode(AjaChannel channel, AjaMode mode) override;
    bool setVancMode(const AjaChannelSet& channels, AjaVancMode mode) override;
    bool setVancShiftNormal(AjaChannel channel) override;
    bool setLevelAToLevelBConversion(AjaChannel connector, bool on) override;
    bool setRgbLevelAConversion(AjaChannel connector, bool on) override;
    bool setSquareDivision(AjaChannel channel, bool on) override;
    std::optional<bool> squareDivision(AjaChannel channel) const override;
    bool setTwoSampleInterleave(AjaChannel channel, bool on) override;
    std::optional<bool> twoSampleInterleave(AjaChannel channel) const override;
    bool setSdiOutputStandard(AjaChannel connector, AjaStandard standard) override;

    bool connect(AjaInputCrosspoint input, AjaOutputCrosspoint output, bool validate) override;
    bool disconnect(AjaInputCrosspoint input) override;
    std::optional<bool> canConnect(AjaInputCrosspoint input, AjaOutputCrosspoint output) const override;
    std::optional<AjaOutputCrosspoint> connectedOutput(AjaInputCrosspoint input) const override;

    bool setSdiTransmitEnable(AjaChannel connector, bool transmit) override;
    std::optional<bool> sdiTransmitEnable(AjaChannel connector) const override;
    bool setSdiOut6G(AjaChannel connector, bool on) override;
    bool setSdiOut12G(AjaChannel connector, bool on) override;
    std::optional<bool> sdiOut6G(AjaChannel connector) const override;
    std::optional<bool> sdiOut12G(AjaChannel connector) const override;
    std::optional<AjaSdiOutputSignal> sdiOutputSignal(AjaChannel connector) const override;

    std::optional<uint32_t> readVirtualRegister(uint32_t number) const override;
    std::optional<uint32_t> readRegister(uint32_t number) const override;

    bool setNumberAudioChannels(uint32_t channels, AjaAudioSystem system) override;
    std::optional<uint32_t> numberAudioChannels(AjaAudioSystem system) const override;
    bool setAudioRate(AjaAudioRate rate, AjaAudioSystem system) override;
    bool setAudioBufferSize(AjaAudioBufferSize size, AjaAudioSystem system) override;
    bool setAudioLoopBack(AjaAudioLoopBack mode, AjaAudioSystem system) override;
    bool setSdiOutputAudioSystem(AjaChannel connector, AjaAudioSystem system) override;
    bool setSdiOutputDs2AudioSystem(AjaChannel connector, AjaAudioSystem system) override;
    std::optional<AjaAudioSystem> sdiOutputAudioSystem(AjaChannel connector) const override;
    std::optional<AjaAudioSystem> sdiOutputDs2AudioSystem(AjaChannel connector) const override;
    bool setAudioOutputEmbedder(AjaChannel connector, bool on) override;
    std::optional<bool> audioOutputEmbedder(AjaChannel connector) const override;
    std::optional<AjaAudioSystemFlags> audioSystemFlags(AjaAudioSystem system) const override;
    bool setHdmiOutAudioRate(AjaAudioRate rate) override;
    bool setHdmiOutAudioFormat(AjaHdmiAudioFormat format) override;
    bool setHdmiOutAudioSource8Channel(AjaAudioSystem system) override;

    bool setRp188Mode(AjaChannel channel, AjaRp188Mode mode) override;
    bool disableRp188Bypass(AjaChannel channel) override;

    std::optional<AjaReferenceSource> reference() const override;
    bool setReference(AjaReferenceSource source) override;
    AjaVideoFormat referenceVideoFormat() const override;

    bool autoCirculateInitForOutput(AjaChannel channel, uint32_t frameCount, AjaAudioSystem audioSystem,
                                    uint32_t options, uint32_t channelCount, int32_t startFrame,
                                    int32_t endFrame) override;
    bool autoCirculateStart(AjaChannel channel) override;
    bool autoCirculateStop(AjaChannel channel, bool abort) override;
    bool autoCirculateFlush(AjaChannel channel, bool clearDropCount) override;
    std::optional<AjaAutoCirculateStatus> autoCirculateStatus(AjaChannel channel) const override;
    bool autoCirculateTransfer(AjaChannel channel, const AjaTransfer& transfer) override;

    bool subscribeOutputVerticalEvent(AjaChannel channel) override;
    bool unsubscribeOutputVerticalEvent(AjaChannel channel) override;
    bool waitForOutputFieldId(int field, AjaChannel channel) override;
    bool waitForOutputVerticalInterrupt(AjaChannel channel) override;
    std::optional<uint64_t> outputVerticalInterruptCount(AjaChannel channel) const override;
    std::optional<uint64_t> dmaInterruptCount() const override;

private:
    // State per SDI connector. Connectors and frame stores are both numbered with AjaChannel, but
    // entry 0 here and entry 0 of channels_ are separate things.
    struct ConnectorState {
        // Meaningful only on cards with bidirectional SDI; sdiTransmitEnable reports true on the
        // others whatever this holds.
        bool transmit = false;
        bool sixG = false;
        bool twelveG = false;
        bool embedder = false;
        bool levelAToB = false;
        // Both audio systems start at System1, so reading System1 back does not prove that it was
        // set.
        AjaAudioSystem audioSystem = AjaAudioSystem::System1;
        AjaAudioSystem ds2AudioSystem = AjaAudioSystem::System1;
    };
    // Protects the array index and says nothing about what this card has. Methods that care also
    // compare with frameStores, or use hasConnector for connectors.
    static bool isValid(AjaChannel channel) { return int(channel) >= 0 && int(channel) < kAjaMaxChannels; }
    // Uses the channel limit because audioSystems_ is sized with kAjaMaxChannels too. The card's
    // real number of systems is features.audioSystems.
    static bool isValid(AjaAudioSystem system) { return int(system) >= 0 && int(system) < kAjaMaxChannels; }
    bool hasConnector(AjaChannel connector) const;
    // Works with or without the lock. The answer can be out of date a moment later, since
    // setPluggedIn does not wait for mutex_.
    bool present() const { return pluggedIn_.load(); }
    // The channel's vertical interrupt count now; lock held.
    uint64_t interruptNow(AjaChannel channel) const;
    // The format of the frame store behind an output crosspoint; lock held.
    AjaVideoFormat formatFeeding(AjaOutputCrosspoint output) const;
    bool waitForInterrupt(AjaChannel channel);
    // Every output locks to the reference while the reference input is chosen and carries a
    // signal, and runs free otherwise; lock held.
    void followReferenceLocked();

    // Constant after construction, which is why methods may read it without the lock. Anything
    // that has to change later needs its own member below.
    const SimulatedCardConfig config_;
    // Atomic because isOpen() and the HDMI calls, among others, read it without taking mutex_.
    std::atomic<bool> pluggedIn_;
    std::atomic<FrameNumberReader> frameNumberReader_{nullptr};

    // Guards the members below; mutable so that const queries can lock it. It is not recursive, so
    // a method that holds it may call only helpers that do not lock, such as followReferenceLocked
    // or canDoVideoFormat.
    mutable std::mutex mutex_;
    // The number of failures asked for, by the configuration or by failTransfers; failedTransfers_
    // is the separate tally that failedTransferCount returns.
    uint32_t failingTransfers_;
    AjaTaskMode taskMode_;
    bool multiFormat_;
    std::optional<AjaStreamOwner> owner_;
    // Together with referenceSignal_ this decides whether the timings are locked, so
    // followReferenceLocked must run after a change to either.
    AjaReferenceSource referenceSource_ = AjaReferenceSource::FreeRun;
    AjaVideoFormat referenceSignal_;
    // Starts as a copy of the configuration's values and moves away from them as a test sets
    // registers.
    std::map<uint32_t, uint32_t> virtualRegisters_;
    std::array<SimulatedChannelSettings, kAjaMaxChannels> channels_{};
    std::array<ConnectorState, kAjaMaxChannels> connectors_{};
    std::array<SimulatedAudioSettings, kAjaMaxChannels> audioSystems_{};
    SimulatedRouter router_;
    // Filled by the constructor with kAjaMaxChannels entries. Code that indexes it by channel
    // relies on that size, so it must not shrink.
    std::vector<VerticalTiming> timings_;
    // Mutable, so const queries are able to change a ring; they need the lock for that just as the
    // other methods do.
    mutable std::array<SimulatedRing, kAjaMaxChannels> rings_{};
    // Grows as the card runs, with room reserved for 16384 records at the start. When it outgrows
    // that, the vector moves its contents, so references into it must not outlive the lock.
    std::vector<TransferRecord> records_;
    uint64_t failedTransfers_ = 0;
    uint64_t dmaInterrupts_ = 0;
};

}  // namespace orvelo::devices::aja
