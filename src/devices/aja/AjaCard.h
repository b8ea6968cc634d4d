#pragma once

// One AJA card as the output paths drive it: identity, stream ownership, formats, the
// signal router, SDI connectors, audio, timecode, reference, AutoCirculate and the
// output's vertical interrupts. Every call answers for the card as it is now; a card
// that was unplugged fails its calls. The simulated card is the one implementation here;
// an adapter to the vendor's library implements the same calls.
//
// Calls that can fail return false or an empty optional. Connectors are named by
// AjaChannel (SDI 1 = Channel1).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/aja/AjaAutoCirculate.h"
#include "devices/aja/AjaCardIdentity.h"
#include "devices/aja/AjaCrosspoint.h"
#include "devices/aja/AjaTypes.h"
#include "devices/aja/AjaVideoFormat.h"

namespace orvelo::devices::aja {

using AjaChannelSet = std::vector<AjaChannel>;

struct AjaStreamOwner {
    AjaAppCode code = 0;
    int32_t processId = 0;
};

// What an SDI output sends, as the card reports it.
struct AjaSdiOutputSignal {
    bool threeG = false;
    bool threeGLevelB = false;
    bool levelAToB = false;
    // SMPTE 352 payload identifiers of links A and B; the first byte is the most significant.
    uint32_t payloadIdA = 0;
    uint32_t payloadIdB = 0;
};

// How an audio system's output is marked and played, for diagnostics.
struct AjaAudioSystemFlags {
    bool nonPcm = false;
    bool encoded = false;
    bool multiLink = false;
    // Silence instead of the ring's audio.
    bool erase = false;
};

class AjaCard {
public:
    virtual ~AjaCard() = default;

    // Identity.
    virtual bool isOpen() const = 0;
    // Not ready while the card is gone or still starting.
    virtual bool isDeviceReady() const = 0;
    virtual std::string displayName() const = 0;
    virtual std::string description() const = 0;
    // The serial as a number (its eight characters packed); 0 when the card has none.
    virtual uint64_t serialNumber() const = 0;
    virtual std::optional<std::string> serialNumberText() const = 0;
    virtual uint32_t deviceId() const = 0;
    virtual AjaCardFeatures features() const = 0;
    virtual bool canDoVideoFormat(AjaVideoFormat format) const = 0;
    virtual std::optional<AjaDriverVersion> driverVersion() const = 0;
    virtual std::optional<AjaFirmware> firmware() const = 0;
    // The driver's four-character kind ("DEXT", "KEXT"); empty when unknown.
    virtual std::string driverConnectionType() const = 0;

    // Stream ownership and task mode.
    virtual std::optional<AjaTaskMode> taskMode() const = 0;
    virtual bool setTaskMode(AjaTaskMode mode) = 0;
    // Fails while another owner (code and process) holds the stream, live or not.
    virtual bool acquireStream(AjaAppCode code, int32_t processId) = 0;
    // Fails unless that owner holds the stream.
    virtual bool releaseStream(AjaAppCode code, int32_t processId) = 0;
    // The owner holding the stream; empty when none does or the card cannot say.
    virtual std::optional<AjaStreamOwner> streamingApplication() const = 0;
    virtual std::optional<bool> multiFormatMode() const = 0;
    virtual bool setMultiFormatMode(bool on) = 0;

    // Channels and formats.
    virtual bool enableChannels(const AjaChannelSet& channels, bool disableOthers) = 0;
    virtual bool disableChannel(AjaChannel channel) = 0;
    virtual bool setVideoFormat(const AjaChannelSet& channels, AjaVideoFormat format) = 0;
    virtual std::optional<AjaVideoFormat> videoFormat(AjaChannel channel) const = 0;
    virtual bool setFrameBufferFormat(const AjaChannelSet& channels, AjaPixelFormat format) = 0;
    virtual bool setMode(AjaChannel channel, AjaMode mode) = 0;
    virtual bool setVancMode(const AjaChannelSet& channels, AjaVancMode mode) = 0;
    virtual bool setVancShiftNormal(AjaChannel channel) = 0;
    virtual bool setLevelAToLevelBConversion(AjaChannel connector, bool on) = 0;
    virtual bool setRgbLevelAConversion(AjaChannel connector, bool on) = 0;
    virtual bool setSquareDivision(AjaChannel channel, bool on) = 0;
    virtual std::optional<bool> squareDivision(AjaChannel channel) const = 0;
    virtual bool setTwoSampleInterleave(AjaChannel channel, bool on) = 0;
    virtual std::optional<bool> twoSampleInterleave(AjaChannel channel) const = 0;
    virtual bool setSdiOutputStandard(AjaChannel connector, AjaStandard standard) = 0;

    // Router.
    // validate: refuse a connection the card's table does not list.
    virtual bool connect(AjaInputCrosspoint input, AjaOutputCrosspoint output, bool validate) = 0;
    virtual bool disconnect(AjaInputCrosspoint input) = 0;
    // Empty when the card cannot answer routing questions.
    virtual std::optional<bool> canConnect(AjaInputCrosspoint input, AjaOutputCrosspoint output) const = 0;
    virtual std::optional<AjaOutputCrosspoint> connectedOutput(AjaInputCrosspoint input) const = 0;

    // SDI connectors and their links.
    virtual bool setSdiTransmitEnable(AjaChannel connector, bool transmit) = 0;
    virtual std::optional<bool> sdiTransmitEnable(AjaChannel connector) const = 0;
    virtual bool setSdiOut6G(AjaChannel connector, bool on) = 0;
    virtual bool setSdiOut12G(AjaChannel connector, bool on) = 0;
    virtual std::optional<bool> sdiOut6G(AjaChannel connector) const = 0;
    virtual std::optional<bool> sdiOut12G(AjaChannel connector) const = 0;
    virtual std::optional<AjaSdiOutputSignal> sdiOutputSignal(AjaChannel connector) const = 0;

    // Registers: the driver's virtual registers (settings of the vendor's control
    // application) and the card's own.
    virtual std::optional<uint32_t> readVirtualRegister(uint32_t number) const = 0;
    virtual std::optional<uint32_t> readRegister(uint32_t number) const = 0;

    // Audio systems and embedders.
    virtual bool setNumberAudioChannels(uint32_t channels, AjaAudioSystem system) = 0;
    virtual std::optional<uint32_t> numberAudioChannels(AjaAudioSystem system) const = 0;
    virtual bool setAudioRate(AjaAudioRate rate, AjaAudioSystem system) = 0;
    virtual bool setAudioBufferSize(AjaAudioBufferSize size, AjaAudioSystem system) = 0;
    virtual bool setAudioLoopBack(AjaAudioLoopBack mode, AjaAudioSystem system) = 0;
    virtual bool setSdiOutputAudioSystem(AjaChannel connector, AjaAudioSystem system) = 0;
    virtual bool setSdiOutputDs2AudioSystem(AjaChannel connector, AjaAudioSystem system) = 0;
    virtual std::optional<AjaAudioSystem> sdiOutputAudioSystem(AjaChannel connector) const = 0;
    virtual std::optional<AjaAudioSystem> sdiOutputDs2AudioSystem(AjaChannel connector) const = 0;
    virtual bool setAudioOutputEmbedder(AjaChannel connector, bool on) = 0;
    virtual std::optional<bool> audioOutputEmbedder(AjaChannel connector) const = 0;
    virtual std::optional<AjaAudioSystemFlags> audioSystemFlags(AjaAudioSystem system) const = 0;
    virtual bool setHdmiOutAudioRate(AjaAudioRate rate) = 0;
    virtual bool setHdmiOutAudioFormat(AjaHdmiAudioFormat format) = 0;
    // HDMI channels 1-8 from the first eight channels of the audio system.
    virtual bool setHdmiOutAudioSource8Channel(AjaAudioSystem system) = 0;

    // Timecode.
    virtual bool setRp188Mode(AjaChannel channel, AjaRp188Mode mode) = 0;
    virtual bool disableRp188Bypass(AjaChannel channel) = 0;

    // Reference (genlock). The read fails on a card that is gone.
    virtual std::optional<AjaReferenceSource> reference() const = 0;
    virtual bool setReference(AjaReferenceSource source) = 0;
    // The format of the signal on the reference input; Unknown when there is none.
    virtual AjaVideoFormat referenceVideoFormat() const = 0;

    // AutoCirculate on a ring of card frames startFrame..endFrame (or frameCount frames from
    // startFrame when frameCount is not 0). Timecodes travel only with kAutoCirculateWithRp188.
    virtual bool autoCirculateInitForOutput(AjaChannel channel, uint32_t frameCount, AjaAudioSystem audioSystem,
                                            uint32_t options, uint32_t channelCount, int32_t startFrame,
                                            int32_t endFrame) = 0;
    virtual bool autoCirculateStart(AjaChannel channel) = 0;
    virtual bool autoCirculateStop(AjaChannel channel, bool abort) = 0;
    // Drops the frames queued and not yet shown.
    virtual bool autoCirculateFlush(AjaChannel channel, bool clearDropCount) = 0;
    virtual std::optional<AjaAutoCirculateStatus> autoCirculateStatus(AjaChannel channel) const = 0;
    // Fails when the ring is full, AutoCirculate is not running or the card is gone.
    virtual bool autoCirculateTransfer(AjaChannel channel, const AjaTransfer& transfer) = 0;

    // The output's vertical interrupts. A wait needs a subscription and returns at the
    // next interrupt of the channel's format; false when there is none to wait for.
    virtual bool subscribeOutputVerticalEvent(AjaChannel channel) = 0;
    virtual bool unsubscribeOutputVerticalEvent(AjaChannel channel) = 0;
    virtual bool waitForOutputFieldId(int field, AjaChannel channel) = 0;
    virtual bool waitForOutputVerticalInterrupt(AjaChannel channel) = 0;
    virtual std::optional<uint64_t> outputVerticalInterruptCount(AjaChannel channel) const = 0;
    virtual std::optional<uint64_t> dmaInterruptCount() const = 0;
};

}  // namespace orvelo::devices::aja
