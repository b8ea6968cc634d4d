// The faults the simulated card shows: unplugged, failing transfers, a stream lease held
// by another process (a real one, running or dead), crosspoints it cannot route and a
// wrong payload identifier.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "SimulatedCardSetup.h"
#include "devices/aja/AjaCardScanner.h"
#include "devices/aja/ProcessLiveness.h"
#include "devices/aja/SimulatedAjaDriver.h"

// Runs a simulated card into each kind of trouble and checks what its callers see. Faults come
// from the JSON text that builds the card or are switched on while it runs, and the card is then
// driven through the ordinary calls for formats, routing, transfers and stream leases. Most tests
// also show a working case beside the failing one, so that a refusal can be put down to the fault.
// The lease test needs a second process that really exists, and starting one takes this variable,
// which POSIX leaves to the program to declare.
extern char** environ;

namespace orvelo::devices::aja {
namespace {

using test::kChannel;

// 5120 bytes in each of 1080 rows make 5529600, which already fills whole pages.
const uint32_t k1080p25FrameBytes = videoWriteSize(AjaVideoFormat::F1080p2500, AjaPixelFormat::YCbCr10);

TEST(SimulatedCardFaults, AnUnpluggedCardFailsEveryCallUntilItIsBack) {
    const auto parsed = parseSimulatedCardsConfig(R"({"cards": [{"reference": "1080i50"}]})");
    ASSERT_TRUE(parsed.config);
    const auto driver = std::make_shared<SimulatedAjaDriver>(*parsed.config);
    const AjaCardScanner scanner(driver);
    const std::shared_ptr<AjaCard> card = scanner.deviceAtIndex(0);
    ASSERT_TRUE(card);
    ASSERT_TRUE(test::startOutput(*card, AjaVideoFormat::F1080p2500));
    // One good transfer before the unplugging shows that the later refusals come from the missing
    // card and not from the set-up.
    ASSERT_TRUE(test::transferBlank(*card, k1080p25FrameBytes));

    // Acts on the simulator behind the handle. The test keeps the same card object throughout, as
    // a program would when the card vanishes under it.
    driver->card(0)->setPluggedIn(false);
    EXPECT_FALSE(card->isOpen());
    EXPECT_FALSE(card->isDeviceReady());
    EXPECT_FALSE(card->reference());
    EXPECT_EQ(card->referenceVideoFormat(), AjaVideoFormat::Unknown);
    EXPECT_FALSE(card->serialNumberText());
    EXPECT_FALSE(card->autoCirculateStatus(kChannel));
    EXPECT_FALSE(test::transferBlank(*card, k1080p25FrameBytes));
    EXPECT_FALSE(card->waitForOutputFieldId(0, kChannel));
    EXPECT_FALSE(card->readVirtualRegister(10396));
    EXPECT_FALSE(card->acquireStream(appCode("ZKSC"), getpid()));
    EXPECT_FALSE(card->setVideoFormat({kChannel}, AjaVideoFormat::F1080p2500));
    // The scanner looks again at each call, so an unplugged card drops out of the count at once.
    EXPECT_EQ(scanner.deviceCount(), 0);

    driver->card(0)->setPluggedIn(true);
    EXPECT_EQ(scanner.deviceCount(), 1);
    EXPECT_TRUE(card->isDeviceReady());
    // The 1080i50 in the file is only the signal present at the input; the source the output
    // follows is a separate choice and still reads as free running.
    EXPECT_EQ(card->reference(), AjaReferenceSource::FreeRun);
    // The transfer works without starting the output again, so the ring outlives the time
    // unplugged.
    EXPECT_TRUE(test::transferBlank(*card, k1080p25FrameBytes));
}

TEST(SimulatedCardFaults, FailingTransfersFailAsManyAsAskedThenTheCardTakesFramesAgain) {
    struct Case {
        const char* card;
        int failing;
    };
    for (const Case& c :
         {Case{R"({"faults": {"failingTransfers": 2}})", 2}, Case{R"({"faults": {"failingTransfers": "all"}})", 10}}) {
        const auto card = test::simulatedCard(c.card);
        ASSERT_TRUE(test::startOutput(*card, AjaVideoFormat::F1080p2500));
        int failed = 0;
        // Adds one for each refused transfer. With a setting of 2, the first count ends at 2 and
        // the records at 10 - 2 = 8.
        for (int frame = 0; frame < 10; ++frame) failed += test::transferBlank(*card, k1080p25FrameBytes) ? 0 : 1;
        EXPECT_EQ(failed, c.failing) << c.card;
        EXPECT_EQ(card->failedTransferCount(), uint64_t(c.failing));
        // Refused transfers leave no record; they appear only in the failure count.
        EXPECT_EQ(card->transfers().size(), size_t(10 - c.failing));
    }
    const auto card = test::simulatedCard();
    ASSERT_TRUE(test::startOutput(*card, AjaVideoFormat::F1080p2500));
    // The same fault can be set on a running card, and it wears off after the number given.
    card->failTransfers(1);
    EXPECT_FALSE(test::transferBlank(*card, k1080p25FrameBytes));
    EXPECT_TRUE(test::transferBlank(*card, k1080p25FrameBytes));
}

// A real process that holds a lease: `sleep`, stopped by its id.
class LeaseHolder {
public:
    // The argument list wants writable strings, hence the local arrays. If the start fails, the id
    // is set to 0, which the test checks for. Sixty seconds is far longer than the test needs, yet
    // lets the process end by itself if nobody stops it.
    LeaseHolder() {
        char sleep[] = "sleep";
        char seconds[] = "60";
        char* argv[] = {sleep, seconds, nullptr};
        if (posix_spawnp(&pid_, "sleep", nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    }
    ~LeaseHolder() { end(); }
    pid_t pid() const { return pid_; }
    void end() {
        // An id of 0 or below would make kill address a whole process group or more. After the
        // first end the system may reuse the id, so a second kill could hit a stranger.
        if (pid_ <= 0 || ended_) return;
        kill(pid_, SIGKILL);
        // A killed child keeps its id until its parent collects it; without this wait it could
        // still count as existing.
        waitpid(pid_, nullptr, 0);
        ended_ = true;
    }

private:
    pid_t pid_ = 0;
    // Kept apart from pid_, because the test still needs the id after the process has gone.
    bool ended_ = false;
};

TEST(SimulatedCardFaults, ALeaseOfAnotherProcessHoldsWhetherThatProcessRunsOrNot) {
    for (const bool holderRuns : {true, false}) {
        LeaseHolder holder;
        ASSERT_GT(holder.pid(), 0);
        const auto card = test::simulatedCard(R"({"faults": {"leasedTo": {"owner": "ZKSC", "pid": )" +
                                              std::to_string(holder.pid()) + "}}}");
        // Ended only after the card was set up, so the lease names a process that once existed.
        if (!holderRuns) holder.end();
        EXPECT_EQ(isProcessRunning(holder.pid()), holderRuns);

        // The owner code is the same as the holder's, yet the card refuses: a lease belongs to
        // code and process id together, and the card does not free it just because the holder is
        // dead.
        EXPECT_FALSE(card->acquireStream(appCode("ZKSC"), getpid()));
        const auto owner = card->streamingApplication();
        ASSERT_TRUE(owner);
        EXPECT_EQ(owner->code, appCode("ZKSC"));
        EXPECT_EQ(owner->processId, holder.pid());
        // The lease is given back on the holder's behalf, then taken.
        EXPECT_FALSE(card->releaseStream(appCode("ZKSC"), getpid()));
        // Release succeeds only with the holder's own id, so whoever takes over a dead lease must
        // read the owner first and pass that id.
        EXPECT_TRUE(card->releaseStream(appCode("ZKSC"), holder.pid()));
        EXPECT_TRUE(card->acquireStream(appCode("ZKSC"), getpid()));
        EXPECT_EQ(card->currentOwner()->processId, getpid());
    }
}

TEST(ProcessLiveness, OnlyAProcessThatExistsRuns) {
    EXPECT_TRUE(isProcessRunning(getpid()));
    // Signalling a process of another user is normally denied, and that denial must still count as
    // proof that it exists.
    EXPECT_TRUE(isProcessRunning(1)) << "another user's process exists too";
    // For kill, 0 and negative numbers mean process groups, so they must be turned away before any
    // such call could succeed.
    EXPECT_FALSE(isProcessRunning(0));
    EXPECT_FALSE(isProcessRunning(-5));
}

TEST(SimulatedCardFaults, AnUnroutableCrosspointIsRefusedAndCarriesNothing) {
    const auto card = test::simulatedCard(R"({"faults": {"unroutable": [["SDIOut3Input", "FrameBuffer1YUV"]]}})");
    ASSERT_TRUE(card->setVideoFormat({kChannel}, AjaVideoFormat::F1080p2500));
    // With the transmitter on, a missing picture further down can only be due to the route.
    ASSERT_TRUE(card->setSdiTransmitEnable(AjaChannel::Channel3, true));
    EXPECT_EQ(card->canConnect(AjaInputCrosspoint::SdiOut3Input, AjaOutputCrosspoint::FrameBuffer1Yuv), false);
    EXPECT_EQ(card->canConnect(AjaInputCrosspoint::SdiOut1Input, AjaOutputCrosspoint::FrameBuffer1Yuv), true);
    EXPECT_FALSE(card->connect(AjaInputCrosspoint::SdiOut3Input, AjaOutputCrosspoint::FrameBuffer1Yuv, true));
    // A refused connection leaves the input on Black, as it was.
    EXPECT_EQ(card->connectedOutput(AjaInputCrosspoint::SdiOut3Input), AjaOutputCrosspoint::Black);
    // Unvalidated, the card takes the setting but no picture arrives.
    EXPECT_TRUE(card->connect(AjaInputCrosspoint::SdiOut3Input, AjaOutputCrosspoint::FrameBuffer1Yuv, false));
    EXPECT_EQ(card->connectedOutput(AjaInputCrosspoint::SdiOut3Input), AjaOutputCrosspoint::FrameBuffer1Yuv);
    EXPECT_EQ(card->sdiOutputSignal(AjaChannel::Channel3)->payloadIdA, 0u);

    const auto noTable = test::simulatedCard(R"({"crosspointTable": false})");
    // Without a crosspoint table the card does not confirm even the route that the first card
    // reported as possible.
    EXPECT_FALSE(noTable->canConnect(AjaInputCrosspoint::SdiOut1Input, AjaOutputCrosspoint::FrameBuffer1Yuv));
}

TEST(SimulatedCardFaults, AWrongPayloadIdentifierShowsOnlyOnItsConnector) {
    const auto card = test::simulatedCard(R"({"faults": {"wrongPayloadIdentifier": [3]}})");
    ASSERT_TRUE(card->setVideoFormat({kChannel}, AjaVideoFormat::F1080p2500));
    for (const AjaChannel connector : {AjaChannel::Channel1, AjaChannel::Channel3}) {
        ASSERT_TRUE(card->setSdiTransmitEnable(connector, true));
        // Both connectors take the same frame buffer, so any difference between their identifiers
        // comes from the fault.
        ASSERT_TRUE(
            card->connect(sdiOutputInput(channelNumber(connector), false), AjaOutputCrosspoint::FrameBuffer1Yuv, true));
    }
    EXPECT_EQ(card->sdiOutputSignal(AjaChannel::Channel1)->payloadIdA >> 24, 0x85u);
    // Only the difference is checked, so the simulator is free to choose which wrong value it
    // sends.
    EXPECT_NE(card->sdiOutputSignal(AjaChannel::Channel3)->payloadIdA >> 24, 0x85u);
}

}  // namespace
}  // namespace orvelo::devices::aja
