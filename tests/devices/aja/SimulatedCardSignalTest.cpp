// What each SDI connector sends for the ways a picture can leave the card (HD on one
// cable, square division, 2SI over 3G links, one 6G or 12G cable), and the settings the
// card keeps for its connectors, audio, registers and reference.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "SimulatedCardSetup.h"

namespace orvelo::devices::aja {
namespace {

using In = AjaInputCrosspoint;
using Out = AjaOutputCrosspoint;

// What one connector must send. levelB is checked twice: against the signal's level B flag and
// against the presence of a second payload identifier.
struct ConnectorSignal {
    int connector;
    // Compared with the top byte of the 32-bit payloadIdA; 0x00 is expected from a connector that
    // is not transmitting.
    uint8_t payloadByte;
    bool levelB;
};

// One parameterised case: the settings to apply to a new card, then the signals to find on its
// connectors. The initialisers below are positional, so a new field in the middle would shift the
// values after it.
struct Wire {
    const char* name;
    AjaVideoFormat format;
    AjaChannelSet channels;
    std::vector<std::pair<In, Out>> routes;
    // Connector numbers counted from 1, turned into channels by channelFromNumber(). A route alone
    // does not make a connector send; it must be listed here too.
    std::vector<int> transmitting;
    // Both link flags are applied to SDI 3, whatever connectors the case lists.
    bool sixG = false;
    bool twelveG = false;
    // May name a connector that the case neither routes nor enables, to check that it stays
    // silent, as SDI 1 does in the first case.
    std::vector<ConnectorSignal> expected;
};

// Two frame stores feed four mux inputs, each store giving its Yuv and its Ds2Yuv output. This
// must stay above kQuad2Si, whose initialiser reads it through withMuxes(); objects at file scope
// are initialised in the order they are written.
const std::vector<std::pair<In, Out>> kMuxes = {{In::Mux425_1AInput, Out::FrameBuffer1Yuv},
                                                {In::Mux425_1BInput, Out::FrameBuffer1Ds2Yuv},
                                                {In::Mux425_2AInput, Out::FrameBuffer2Yuv},
                                                {In::Mux425_2BInput, Out::FrameBuffer2Ds2Yuv}};

// Returns the four mux routes followed by the given ones, so the test connects the mux inputs
// before the SDI outputs that take from the muxes. Four SDI routes make eight in all.
std::vector<std::pair<In, Out>> withMuxes(std::vector<std::pair<In, Out>> sdiRoutes) {
    std::vector<std::pair<In, Out>> routes = kMuxes;
    routes.insert(routes.end(), sdiRoutes.begin(), sdiRoutes.end());
    return routes;
}

// One mux output per connector. The 12G and 6G cases use these same eight routes but let SDI 3
// alone transmit, so the link flag decides what the cable carries.
const std::vector<std::pair<In, Out>> kQuad2Si = withMuxes({{In::SdiOut1Input, Out::Mux425_1AYuv},
                                                            {In::SdiOut2Input, Out::Mux425_1BYuv},
                                                            {In::SdiOut3Input, Out::Mux425_2AYuv},
                                                            {In::SdiOut4Input, Out::Mux425_2BYuv}});

// Holds no state; the test body makes its own card, so no case sees the routes or link modes of
// another.
class SimulatedCardWires : public testing::TestWithParam<Wire> {};

TEST_P(SimulatedCardWires, EachConnectorSendsThePayloadIdentifierOfItsSignal) {
    const Wire& wire = GetParam();
    const auto card = test::simulatedCard();
    ASSERT_TRUE(card->setVideoFormat(wire.channels, wire.format));
    for (const auto& [input, output] : wire.routes) ASSERT_TRUE(card->connect(input, output, true));
    for (int connector : wire.transmitting) ASSERT_TRUE(card->setSdiTransmitEnable(channelFromNumber(connector), true));
    // Called in every case, mostly with false, so switching a link mode off on SDI 3 must be
    // accepted as well. No case sets both flags.
    ASSERT_TRUE(card->setSdiOut6G(AjaChannel::Channel3, wire.sixG));
    ASSERT_TRUE(card->setSdiOut12G(AjaChannel::Channel3, wire.twelveG));
    for (const ConnectorSignal& expected : wire.expected) {
        const auto signal = card->sdiOutputSignal(channelFromNumber(expected.connector));
        // A signal object is required even from a silent connector; silence shows as a payload
        // byte of 0, not as a missing signal.
        ASSERT_TRUE(signal);
        // The shift leaves the first payload byte: an identifier of the form 0x85nnnnnn compares
        // as 0x85. The lower three bytes are not checked.
        EXPECT_EQ(signal->payloadIdA >> 24, expected.payloadByte) << "SDI " << expected.connector;
        EXPECT_EQ(signal->threeGLevelB, expected.levelB) << "SDI " << expected.connector;
        // The second identifier must be non-zero for level B and zero otherwise, so a level A or
        // silent connector that filled it in would fail.
        EXPECT_EQ(signal->payloadIdB != 0, expected.levelB) << "SDI " << expected.connector;
    }
}

// Neighbouring cases differ in few settings, so a failure points at one of them. The two HD cases
// change the format alone, and the byte goes from 0x85 to 0x89; RoutedButReceiving keeps the 25p
// route but enables no connector, and the byte falls to 0x00. Square division takes four frame
// stores without muxes, while the 2SI cases take two stores through the muxes. The dual-link case
// feeds two mux outputs into each connector, the second through its Ds2 input. The lambda makes
// test names from the name field, so names must be unique and use letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SimulatedCardWires,
                         testing::Values(Wire{"HdAt25OnSdi3",
                                              AjaVideoFormat::F1080p2500,
                                              {AjaChannel::Channel1},
                                              {{In::SdiOut3Input, Out::FrameBuffer1Yuv}},
                                              {3},
                                              false,
                                              false,
                                              {{3, 0x85, false}, {1, 0x00, false}}},
                                         Wire{"HdAt50OnSdi3",
                                              AjaVideoFormat::F1080p5000A,
                                              {AjaChannel::Channel1},
                                              {{In::SdiOut3Input, Out::FrameBuffer1Yuv}},
                                              {3},
                                              false,
                                              false,
                                              {{3, 0x89, false}}},
                                         Wire{"RoutedButReceiving",
                                              AjaVideoFormat::F1080p2500,
                                              {AjaChannel::Channel1},
                                              {{In::SdiOut3Input, Out::FrameBuffer1Yuv}},
                                              {},
                                              false,
                                              false,
                                              {{3, 0x00, false}}},
                                         Wire{"SquareDivisionAt60",
                                              AjaVideoFormat::F4x1920x1080p6000,
                                              {AjaChannel::Channel1, AjaChannel::Channel2, AjaChannel::Channel3,
                                               AjaChannel::Channel4},
                                              {{In::SdiOut1Input, Out::FrameBuffer1Yuv},
                                               {In::SdiOut2Input, Out::FrameBuffer2Yuv},
                                               {In::SdiOut3Input, Out::FrameBuffer3Yuv},
                                               {In::SdiOut4Input, Out::FrameBuffer4Yuv}},
                                              {1, 2, 3, 4},
                                              false,
                                              false,
                                              {{1, 0x89, false}, {2, 0x89, false}, {3, 0x89, false}, {4, 0x89, false}}},
                                         Wire{"QuadLink2SiAt5994",
                                              AjaVideoFormat::F4x1920x1080p5994,
                                              {AjaChannel::Channel1, AjaChannel::Channel2},
                                              kQuad2Si,
                                              {1, 2, 3, 4},
                                              false,
                                              false,
                                              {{1, 0x97, false}, {2, 0x97, false}, {3, 0x97, false}, {4, 0x97, false}}},
                                         Wire{"DualLinkLevelBAt25OnSdi3And4",
                                              AjaVideoFormat::F4x1920x1080p2500,
                                              {AjaChannel::Channel1, AjaChannel::Channel2},
                                              withMuxes({{In::SdiOut3Input, Out::Mux425_1AYuv},
                                                         {In::SdiOut3InputDs2, Out::Mux425_1BYuv},
                                                         {In::SdiOut4Input, Out::Mux425_2AYuv},
                                                         {In::SdiOut4InputDs2, Out::Mux425_2BYuv}}),
                                              {3, 4},
                                              false,
                                              false,
                                              {{3, 0x96, true}, {4, 0x96, true}}},
                                         Wire{"TwelveGOnSdi3",
                                              AjaVideoFormat::F4x1920x1080p6000,
                                              {AjaChannel::Channel1, AjaChannel::Channel2},
                                              kQuad2Si,
                                              {3},
                                              false,
                                              true,
                                              {{3, 0xCE, false}}},
                                         Wire{"SixGOnSdi3",
                                              AjaVideoFormat::F4x1920x1080p2500,
                                              {AjaChannel::Channel1, AjaChannel::Channel2},
                                              kQuad2Si,
                                              {3},
                                              true,
                                              false,
                                              {{3, 0xC0, false}}}),
                         [](const testing::TestParamInfo<Wire>& info) { return std::string(info.param.name); });

TEST(SimulatedCardConnectors, LinkModesAndTransmitFollowTheCardsAbilities) {
    const auto card = test::simulatedCard();
    EXPECT_FALSE(card->setSdiOut12G(AjaChannel::Channel1, true)) << "only SDI 3 carries 12G";
    EXPECT_TRUE(card->setSdiOut12G(AjaChannel::Channel3, true));
    EXPECT_EQ(card->sdiOut12G(AjaChannel::Channel3), true);
    // On the default card a connector does not transmit until it is enabled, which is why the wire
    // cases list their transmitters.
    EXPECT_EQ(card->sdiTransmitEnable(AjaChannel::Channel2), false);
    EXPECT_FALSE(card->setSdiTransmitEnable(AjaChannel::Channel5, true)) << "four connectors";

    // Switches three abilities off in one card, so the refusals below cover the 6G mode, the
    // transmit direction and the 2SI routes in turn.
    const auto plain = test::simulatedCard(R"({"twelveGSdi": false, "bidirectionalSdi": false, "2SI": false})");
    EXPECT_FALSE(plain->setSdiOut6G(AjaChannel::Channel3, true));
    EXPECT_EQ(plain->sdiTransmitEnable(AjaChannel::Channel2), true) << "outputs that cannot receive always send";
    EXPECT_FALSE(plain->setSdiTransmitEnable(AjaChannel::Channel2, false));
    EXPECT_EQ(plain->canConnect(In::SdiOut1Input, Out::Mux425_1AYuv), false) << "no 2SI muxes";
    // The route is refused here although the third argument is false; the wire cases pass true.
    EXPECT_FALSE(plain->connect(In::SdiOut1InputDs2, Out::FrameBuffer1Ds2Yuv, false));
}

TEST(SimulatedCardConnectors, AudioSettingsStayAsSetAndSystemsBeyondTheCardAreRefused) {
    // With two audio systems, System3 is the first one beyond the card and serves as the refused
    // value throughout this test.
    const auto card = test::simulatedCard(R"({"audioSystems": 2})");
    EXPECT_TRUE(card->setNumberAudioChannels(16, AjaAudioSystem::System1));
    EXPECT_EQ(card->numberAudioChannels(AjaAudioSystem::System1), 16u);
    // 16 was accepted just above, so this marks the upper limit of the channel count.
    EXPECT_FALSE(card->setNumberAudioChannels(17, AjaAudioSystem::System1));
    EXPECT_FALSE(card->setNumberAudioChannels(8, AjaAudioSystem::System3));
    EXPECT_FALSE(card->numberAudioChannels(AjaAudioSystem::Invalid));
    // The two data streams get different systems, crossed against their order, so storing one
    // setting in the place of the other would fail the reads below.
    EXPECT_TRUE(card->setSdiOutputAudioSystem(AjaChannel::Channel2, AjaAudioSystem::System2));
    EXPECT_TRUE(card->setSdiOutputDs2AudioSystem(AjaChannel::Channel2, AjaAudioSystem::System1));
    EXPECT_EQ(card->sdiOutputAudioSystem(AjaChannel::Channel2), AjaAudioSystem::System2);
    EXPECT_EQ(card->sdiOutputDs2AudioSystem(AjaChannel::Channel2), AjaAudioSystem::System1);
    EXPECT_EQ(card->audioOutputEmbedder(AjaChannel::Channel1), false);
    EXPECT_TRUE(card->setAudioOutputEmbedder(AjaChannel::Channel1, true));
    EXPECT_EQ(card->audioOutputEmbedder(AjaChannel::Channel1), true);
    // Asserted first because the next line dereferences the result; a system beyond the card gives
    // an empty one.
    ASSERT_TRUE(card->audioSystemFlags(AjaAudioSystem::System1));
    EXPECT_FALSE(card->audioSystemFlags(AjaAudioSystem::System1)->nonPcm);
    EXPECT_FALSE(card->audioSystemFlags(AjaAudioSystem::System3));
    EXPECT_TRUE(card->setHdmiOutAudioSource8Channel(AjaAudioSystem::System2));
    EXPECT_FALSE(card->setHdmiOutAudioSource8Channel(AjaAudioSystem::System3));
}

TEST(SimulatedCardConnectors, AChannelKeepsWhatItWasTold) {
    const auto card = test::simulatedCard(R"({"frameStores": 2})");
    EXPECT_FALSE(card->enableChannels({AjaChannel::Channel1, AjaChannel::Channel3}, false)) << "two frame stores";
    // After the refused call channel 1 reads as enabled, so a false result does not mean that the
    // valid channels in the set are off.
    EXPECT_TRUE(card->channelSettings(AjaChannel::Channel1).enabled);
    EXPECT_FALSE(card->channelSettings(AjaChannel::Channel3).enabled);
    // With true as the second argument, enabling channel 2 also turns off channel 1, which was on
    // a moment ago.
    ASSERT_TRUE(card->enableChannels({AjaChannel::Channel2}, true));
    EXPECT_FALSE(card->channelSettings(AjaChannel::Channel1).enabled);
    ASSERT_TRUE(card->setMode(AjaChannel::Channel2, AjaMode::Display));
    ASSERT_TRUE(card->setRp188Mode(AjaChannel::Channel2, AjaRp188Mode::Output));
    ASSERT_TRUE(card->disableRp188Bypass(AjaChannel::Channel2));
    ASSERT_TRUE(card->subscribeOutputVerticalEvent(AjaChannel::Channel2));
    ASSERT_TRUE(card->setTwoSampleInterleave(AjaChannel::Channel2, true));
    // A copy taken at this point; it does not follow later changes, so the checks after disabling
    // call channelSettings() again.
    const SimulatedChannelSettings settings = card->channelSettings(AjaChannel::Channel2);
    EXPECT_EQ(settings.mode, AjaMode::Display);
    EXPECT_TRUE(settings.rp188Output);
    EXPECT_FALSE(settings.rp188Bypass);
    EXPECT_TRUE(settings.subscribed);
    EXPECT_TRUE(settings.twoSampleInterleave);
    ASSERT_TRUE(card->disableChannel(AjaChannel::Channel2));
    // Disabling the channel and ending its subscription are separate calls, and each has its own
    // flag to check.
    ASSERT_TRUE(card->unsubscribeOutputVerticalEvent(AjaChannel::Channel2));
    EXPECT_FALSE(card->channelSettings(AjaChannel::Channel2).enabled);
    EXPECT_FALSE(card->channelSettings(AjaChannel::Channel2).subscribed);

    // Loop-back and rate belong to an audio system, not to a channel, and are read back together
    // through audioSettings().
    ASSERT_TRUE(card->setAudioLoopBack(AjaAudioLoopBack::Off, AjaAudioSystem::System1));
    ASSERT_TRUE(card->setAudioRate(AjaAudioRate::Rate96k, AjaAudioSystem::System1));
    EXPECT_EQ(card->audioSettings(AjaAudioSystem::System1).loopBack, AjaAudioLoopBack::Off);
    EXPECT_EQ(card->audioSettings(AjaAudioSystem::System1).rate, AjaAudioRate::Rate96k);
}

TEST(SimulatedCardConnectors, RegistersAndReferenceReadWhatTheCardWasGiven) {
    // JSON has no hexadecimal numbers and its keys must be strings, so register numbers appear as
    // decimal text and the value 0x12345678 as 305419896.
    const auto card = test::simulatedCard(R"({"reference": "1080i59.94", "virtualRegisters": {"10396": 3},
                                             "registers": {"278": 305419896}})");
    EXPECT_EQ(card->readVirtualRegister(10396), 3u);
    // A virtual register that was given no value reads as 0 rather than failing, and takes a value
    // later through setVirtualRegister().
    EXPECT_EQ(card->readVirtualRegister(10525), 0u);
    card->setVirtualRegister(10525, 1);
    EXPECT_EQ(card->readVirtualRegister(10525), 1u);
    EXPECT_EQ(card->readRegister(278), 0x12345678u);
    EXPECT_EQ(card->referenceVideoFormat(), AjaVideoFormat::F1080i5994);
    // The signal on the reference input and the source the card is told to use are separate:
    // 1080i59.94 is present from the start, yet the source is FreeRun until setReference() changes
    // it.
    EXPECT_EQ(card->reference(), AjaReferenceSource::FreeRun);
    EXPECT_TRUE(card->setReference(AjaReferenceSource::External));
    EXPECT_EQ(card->reference(), AjaReferenceSource::External);
    // The reference signal can change while the card is in use, and referenceVideoFormat() follows
    // it instead of keeping the format from the JSON text.
    card->setReferenceSignal(AjaVideoFormat::Unknown);
    EXPECT_EQ(card->referenceVideoFormat(), AjaVideoFormat::Unknown);
}

}  // namespace
}  // namespace orvelo::devices::aja
