/*
 * Works out what one SDI connector of the simulated card sends, from the router's connections, the
 * channels' formats and the connector's own state. Nothing is stored: sdiOutputSignal takes the
 * lock, looks up what is routed to the connector's two inputs, lets formatFeeding turn the first
 * into a picture format, and packs the result with payloadId.
 */
#include <algorithm>

#include "devices/aja/SimulatedAjaCard.h"

namespace orvelo::devices::aja {

namespace {

// SMPTE 352 first bytes for what the simulated card can send.
constexpr uint8_t kHd1080Single = 0x85;
constexpr uint8_t kHd1080LevelA = 0x89;
constexpr uint8_t kQuadLink2SiHd = 0x95;
constexpr uint8_t kDualLink2SiLevelB = 0x96;
constexpr uint8_t kQuadLink2SiLevelA = 0x97;
constexpr uint8_t kSixG = 0xC0;
constexpr uint8_t kTwelveG = 0xCE;
// What a connector with the wrong-identifier fault sends instead (a 720p identifier).
constexpr uint8_t kWrongIdentifier = 0x84;

// Packs the identifier with its first byte on top. The rate number shares the second byte with the
// progressive bits, so 0x89 with a progressive format of rate number 9 gives 0x89C90001.
uint32_t payloadId(uint8_t first, AjaVideoFormat format) {
    const uint32_t progressive = isProgressive(format) ? 0xC0 : 0x00;
    return (uint32_t(first) << 24) | ((progressive | uint32_t(frameRateOf(format))) << 16) | 0x01;
}

}  // namespace

// A mux output stands for the channel of its own number; what is routed into the mux is not looked
// at. Black and unlisted crosspoints give Unknown, which the caller treats as nothing to send.
AjaVideoFormat SimulatedAjaCard::formatFeeding(AjaOutputCrosspoint output) const {
    switch (output) {
    case AjaOutputCrosspoint::FrameBuffer1Yuv:
    case AjaOutputCrosspoint::FrameBuffer1Ds2Yuv:
    case AjaOutputCrosspoint::Mux425_1AYuv:
    case AjaOutputCrosspoint::Mux425_1BYuv: return channels_[0].format;
    case AjaOutputCrosspoint::FrameBuffer2Yuv:
    case AjaOutputCrosspoint::FrameBuffer2Ds2Yuv:
    case AjaOutputCrosspoint::Mux425_2AYuv:
    case AjaOutputCrosspoint::Mux425_2BYuv: return channels_[1].format;
    case AjaOutputCrosspoint::FrameBuffer3Yuv: return channels_[2].format;
    case AjaOutputCrosspoint::FrameBuffer4Yuv: return channels_[3].format;
    case AjaOutputCrosspoint::Black: break;
    }
    return AjaVideoFormat::Unknown;
}

std::optional<AjaSdiOutputSignal> SimulatedAjaCard::sdiOutputSignal(AjaChannel connector) const {
    std::lock_guard lock(mutex_);
    if (!present() || !hasConnector(connector)) return std::nullopt;
    const ConnectorState& state = connectors_[size_t(connector)];
    AjaSdiOutputSignal signal;
    signal.levelAToB = state.levelAToB;
    const int number = channelNumber(connector);
    const AjaOutputCrosspoint source = router_.signalAt(sdiOutputInput(number, false));
    const AjaOutputCrosspoint secondStream = router_.signalAt(sdiOutputInput(number, true));
    const AjaVideoFormat format = formatFeeding(source);
    const bool transmitting = !config_.features.bidirectionalSdi || state.transmit;
    // An idle connector still returns a signal, with just levelAToB filled in; nullopt is kept for
    // a card or connector that is not there.
    if (!transmitting || source == AjaOutputCrosspoint::Black || format == AjaVideoFormat::Unknown) return signal;

    // Each link carries at most a 1080 picture; above 30 frames it needs 3G.
    const bool highRate = framesPerSecond(frameRateOf(format)) > 30.5;
    uint8_t first = highRate ? kHd1080LevelA : kHd1080Single;
    // The 12G and 6G settings are tested before the routing, so they decide the identifier even
    // when mux outputs are connected.
    if (state.twelveG) {
        first = kTwelveG;
    } else if (state.sixG) {
        first = kSixG;
    } else if (isMuxOutput(source) && isMuxOutput(secondStream)) {
        first = kDualLink2SiLevelB;
        signal.threeGLevelB = true;
    } else if (isMuxOutput(source)) {
        first = highRate ? kQuadLink2SiLevelA : kQuadLink2SiHd;
    }
    signal.threeG = highRate || signal.threeGLevelB;
    const auto& wrong = config_.faults.wrongPayloadIdentifier;
    // The list holds connector numbers counted from 1, not array indexes. Replacing the byte
    // before packing gives both streams of a level B signal the wrong identifier.
    if (std::find(wrong.begin(), wrong.end(), number) != wrong.end()) first = kWrongIdentifier;
    signal.payloadIdA = payloadId(first, format);
    if (signal.threeGLevelB) signal.payloadIdB = signal.payloadIdA;
    return signal;
}

}  // namespace orvelo::devices::aja
