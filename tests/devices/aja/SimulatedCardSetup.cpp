/*
 * Builds a simulated card from JSON text and drives channel 1 for tests that need a running output
 * or a plain transfer.
 */
#include "SimulatedCardSetup.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvelo::devices::aja::test {

std::shared_ptr<SimulatedAjaCard> simulatedCard(const std::string& cardJson) {
    const SimulatedCardsConfigResult parsed = parseSimulatedCardsConfig("{\"cards\": [" + cardJson + "]}");
    EXPECT_TRUE(parsed.config) << parsed.error;
    // The failure above is not fatal, so the caller carries on and gets null.
    if (!parsed.config) return nullptr;
    return std::make_shared<SimulatedAjaCard>(parsed.config->cards.front());
}

bool startOutput(AjaCard& card, AjaVideoFormat format) {
    // The chain stops at the first refusal, leaving earlier steps in effect.
    return card.setVideoFormat({AjaChannel::Channel1}, format) &&
           card.subscribeOutputVerticalEvent(AjaChannel::Channel1) &&
           card.autoCirculateInitForOutput(AjaChannel::Channel1, 0, AjaAudioSystem::System1, kAutoCirculateWithRp188, 1,
                                           kRingStart, kRingEnd) &&
           card.autoCirculateStart(AjaChannel::Channel1);
}

bool transferBlank(AjaCard& card, uint32_t bytes) {
    // Static, so the pixels outlive the call. Requests larger than this buffer are cut to its
    // size.
    static const std::vector<uint8_t> blank(videoWriteSize(AjaVideoFormat::F4x2048x1080p6000, AjaPixelFormat::YCbCr10));
    AjaTransfer transfer;
    transfer.video = blank.data();
    transfer.videoBytes = std::min<uint32_t>(bytes, uint32_t(blank.size()));
    return card.autoCirculateTransfer(AjaChannel::Channel1, transfer);
}

}  // namespace orvelo::devices::aja::test
