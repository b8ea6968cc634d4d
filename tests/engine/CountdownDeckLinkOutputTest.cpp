// The countdown picture on the simulated DeckLink library: started at either rate on the
// device with the asked persistent ID, four frames in flight refilled as they complete, every
// frame the device is handed carrying the newest picture, each failure with its text, and a
// stop that leaves the device with nothing held and no completion rescheduling.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DeckLinkSinkRig.h"
#include "Patience.h"
#include "engine/player_api.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

// Runs the countdown output through its C functions and judges it by what the simulated device
// noted: the calls it received, the frames handed to it and the objects still alive. The output
// works on its own while a case runs, so cases poll until enough frames have gone out and then
// check them. The simulation's record is shared by the whole process, which is why it is reset
// before anything is counted. The C functions choose a device by persistent ID, the simulation's
// queries by its place in the list: ID 1001 is device 0 and ID 2002 is device 1.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Four bytes a pixel give 8,294,400 bytes. The first factor is widened so that the whole product
// is computed as size_t.
constexpr size_t kPictureBytes = size_t(kWidth) * kHeight * 4;
constexpr uint32_t kBgra = 0x42475241;  // 'BGRA'

const test::SimulatedDeckLinkHook& hook() { return test::simulatedDeckLink(); }

// Uses the rig's own checksum function, so the result can be compared with the checksum kept for
// each recorded frame without storing whole pictures.
uint64_t checksumOf(const std::vector<uint8_t>& bytes) {
    return test::simulatedFrameChecksum(bytes.data(), bytes.size());
}

// A picture whose every byte differs from the next picture's.
std::vector<uint8_t> pictureFilledWith(uint8_t value) {
    std::vector<uint8_t> picture(kPictureBytes, value);
    // One byte breaks the even fill: a picture of 0x40 holds 0x41 here, in its second row. A value
    // of 0xFF would wrap to 0.
    picture[12345] = uint8_t(value + 1);
    return picture;
}

// The condition is tested before the deadline, so it is tried at least once even if the thread was
// held up. It runs on the test's own thread every 5 ms, and the steady clock keeps the limit
// independent of changes to the system time.
bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + orvelo::test::kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

size_t eventCount(const std::string& prefix, int32_t device = 0) {
    size_t count = 0;
    // Searching backwards from position 0 can match only at the start of the text.
    // "CreateVideoFrame" therefore counts every such call whatever its arguments, while a longer
    // prefix also pins the size and pixel format.
    for (const std::string& event : hook().events(device)) count += event.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// Two devices with the 1080p modes of the rig: persistent IDs 1001 and 2002.
std::string twoDevices(const std::string& firstExtra = "") {
    // The extra text goes into the first device's JSON as it stands, so it must be a complete
    // member such as "faults": {...}. The second device never gets it and stays usable.
    const test::DeckLinkDeviceJson first{.extra = firstExtra};
    test::DeckLinkDeviceJson second;
    second.attributes = R"({"peid": 2002})";
    return "[" + first.text() + ", " + second.text() + "]";
}

class CountdownDeckLinkOutput : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hook().loaded());
        test::useDeckLinkDevices(twoDevices());
        hook().reset();
    }
    void TearDown() override {
        // Cases may end with the output still running. It has to stop before the count below,
        // since a running output still holds its DeckLink objects. The call must also do no harm
        // when nothing runs, as after a failed start.
        zk_cd_bmd_stop();
        EXPECT_EQ(hook().liveObjects(), 0) << "every DeckLink object obtained is released";
    }
    static void start(int64_t id, bool use5994) {
        // The buffer starts as "x", so the empty text expected below shows that a successful start
        // clears it. A failed ASSERT leaves only this helper, not the case that called it.
        char error[256] = "x";
        ASSERT_TRUE(zk_cd_bmd_start(id, use5994, error, sizeof error)) << error;
        EXPECT_STREQ(error, "");
    }
};

TEST_F(CountdownDeckLinkOutput, RunsAtEitherRateWithFourFramesRefilledAsTheyComplete) {
    struct Case {
        bool use5994;
        const char* mode;
        int64_t timeScale;
        const char* rateText;
    };
    const Case cases[] = {{true, "EnableVideoOutput 'Hp59' flags=0", 60000, "59.94"},
                          {false, "EnableVideoOutput 'Hp29' flags=0", 30000, "29.97"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rateText);
        // The counts below expect exactly one start in each round, so the calls noted in the round
        // before must be gone.
        hook().reset();
        log::Recorder recorder;
        start(2002, c.use5994);
        EXPECT_TRUE(recorder.contains(std::string("[CD-BMD] countdown output running on DeckLink pid=2002 (1080p") +
                                      c.rateText + " BGRA)"));
        EXPECT_TRUE(hook().events(0).empty()) << "the device with another ID is left alone";
        EXPECT_EQ(eventCount(c.mode, 1), 1u);
        EXPECT_EQ(eventCount("CreateVideoFrame 1920x1080 'BGRA'", 1), 4u) << "four frames, reused";
        EXPECT_EQ(eventCount("StartScheduledPlayback", 1), 1u);

        // Far more frames than four reach the device: each completed one comes back.
        ASSERT_TRUE(waitFor([] { return hook().frames(1).size() >= 16; }));
        // The device keeps taking frames during the checks, so the loop works on one copy whose
        // length cannot change.
        const auto frames = hook().frames(1);
        for (size_t i = 0; i < frames.size(); ++i) {
            // Each frame starts where the one before ends: frame 3 stands at 3003. With a time
            // scale of 60000 a duration of 1001 is 59.94 frames a second, with 30000 it is 29.97.
            // A skipped or repeated slot would break the sequence.
            EXPECT_EQ(frames[i].displayTime, int64_t(i) * 1001) << i;
            EXPECT_EQ(frames[i].duration, 1001);
            EXPECT_EQ(frames[i].timeScale, c.timeScale);
            EXPECT_EQ(frames[i].pixelFormat, kBgra);
            EXPECT_EQ(frames[i].width, kWidth);
            EXPECT_EQ(frames[i].height, kHeight);
            EXPECT_EQ(frames[i].rowBytes, kWidth * 4);
        }
        EXPECT_LE(hook().framesHeld(1), 4);
        EXPECT_EQ(eventCount("CreateVideoFrame", 1), 4u) << "no frame is made after the start";

        zk_cd_bmd_stop();
        EXPECT_TRUE(recorder.contains("[CD-BMD] countdown output stopped"));
        EXPECT_EQ(hook().framesHeld(1), 0);
        EXPECT_EQ(eventCount("DisableVideoOutput", 1), 1u);
        // Read once the stop has returned. The pause after it spans about six frame times at 59.94
        // and three at 29.97, long enough for a late completion to show up as another frame.
        const size_t scheduledAtStop = hook().frames(1).size();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(hook().frames(1).size(), scheduledAtStop) << "nothing is scheduled after the stop";
    }
}

TEST_F(CountdownDeckLinkOutput, EveryFrameHandedToTheDeviceCarriesTheNewestPicture) {
    // All bytes zero, alpha included, is what the frames carry until a first picture is handed in.
    const auto black = std::vector<uint8_t>(kPictureBytes, 0);
    const auto first = pictureFilledWith(0x40);
    const auto second = pictureFilledWith(0x90);
    const uint64_t sums[] = {checksumOf(black), checksumOf(first), checksumOf(second)};
    start(1001, true);
    ASSERT_TRUE(waitFor([] { return hook().frames().size() >= 6; }));

    zk_cd_bmd_update_frame(first.data(), kWidth, kHeight);
    // The first picture must have reached a frame before the second is handed in, or the second
    // could replace it before any refill took it.
    ASSERT_TRUE(waitFor([&] { return hook().frames().back().checksum == sums[1]; }));
    zk_cd_bmd_update_frame(second.data(), kWidth, kHeight);
    // Counted after the update has returned, so every frame from this index on has to carry the
    // second picture. Eight more frames take each of the four reused ones round about twice.
    const size_t handedBefore = hook().frames().size();
    ASSERT_TRUE(waitFor([&] { return hook().frames().size() >= handedBefore + 8; }));

    // Black, then the first picture, then the second, never back: each refill takes the newest.
    size_t stage = 0;
    // The stage only moves forward through the three checksums. Black, first, second gives 0, 1,
    // 2; a black frame after the first picture matches nothing ahead, runs the stage up to 3 and
    // fails.
    for (const auto& frame : hook().frames()) {
        while (stage < 3 && frame.checksum != sums[stage]) ++stage;
        ASSERT_LT(stage, 3u) << "a frame at " << frame.displayTime << " carries no picture handed in, or an older one";
    }
    EXPECT_EQ(stage, 2u);
    for (size_t i = handedBefore; i < hook().frames().size(); ++i)
        EXPECT_EQ(hook().frames()[i].checksum, sums[2]) << "every frame handed after the update carries it";
}

TEST_F(CountdownDeckLinkOutput, PicturesOfAnotherSizeOrWithoutAnOutputAreIgnored) {
    const auto picture = pictureFilledWith(0x55);
    // This picture must not be kept for later either: the frames of the start that follows are
    // expected to be black.
    zk_cd_bmd_update_frame(picture.data(), kWidth, kHeight);  // nothing runs yet
    start(1001, false);
    zk_cd_bmd_update_frame(picture.data(), 1280, 720);
    zk_cd_bmd_update_frame(nullptr, kWidth, kHeight);
    ASSERT_TRUE(waitFor([] { return hook().frames().size() >= 10; }));
    const uint64_t black = checksumOf(std::vector<uint8_t>(kPictureBytes, 0));
    for (const auto& frame : hook().frames()) EXPECT_EQ(frame.checksum, black) << frame.displayTime;
}

TEST_F(CountdownDeckLinkOutput, AStartWhileOneRunsKeepsTheRunningOutput) {
    start(1001, true);
    // Clears the first start's calls, so that the zero count of EnableVideoOutput below speaks for
    // the second start alone.
    hook().reset();
    char error[64] = "x";
    EXPECT_TRUE(zk_cd_bmd_start(2002, false, error, sizeof error));
    EXPECT_STREQ(error, "");
    EXPECT_TRUE(hook().events(1).empty()) << "the other device is not touched";
    EXPECT_EQ(eventCount("EnableVideoOutput"), 0u);
    ASSERT_TRUE(waitFor([] { return hook().frames().size() >= 4; }));
    // 60000 belongs to 59.94, although the second call asked for 29.97: its ID and its rate are
    // both ignored, yet it reports success.
    EXPECT_EQ(hook().frames().front().timeScale, 60000) << "the rate stays";
}

TEST_F(CountdownDeckLinkOutput, EachFailureSaysWhatWentWrongAndLeavesTheDeviceFree) {
    struct Case {
        const char* name;
        std::string devices;
        int64_t id;
        std::string error;
    };
    const std::string noOutput = R"([{"modelName": "DeckLink Mini Recorder", "output": false,
                                      "attributes": {"peid": 1001}}])";
    // Offers 29.97 only, while the loop below asks for 59.94, so the device is found but the mode
    // is not.
    const std::string no5994 = R"([{"modelName": "DeckLink Mini Monitor", "attributes": {"peid": 1001},
        "displayModes": [{"code": "Hp29", "width": 1920, "height": 1080, "frameDuration": 1001, "timeScale": 30000}]}])";
    // The frame fault counts from 0: a value of 2 lets two frames be made and refuses the third,
    // so the start has to give back what it already obtained.
    const Case cases[] = {
        {"no device with that ID", twoDevices(), 7, "Selected DeckLink output not found"},
        {"device without output", noOutput, 1001, "Device has no output capability"},
        {"output refused", twoDevices(R"("faults": {"refuseOutput": true})"), 1001,
         "EnableVideoOutput failed \u2014 connector busy or unsupported (is this sub-device free?)"},
        {"mode not offered", no5994, 1001,
         "EnableVideoOutput failed \u2014 connector busy or unsupported (is this sub-device free?)"},
        {"third frame not made", twoDevices(R"("faults": {"failFrameCreationAt": 2})"), 1001,
         "Could not start countdown playback on the device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::useDeckLinkDevices(c.devices);
        hook().reset();
        log::Recorder recorder;
        char error[256];
        // With no zero byte left in the buffer, the text can end in the right place only if the
        // failed start wrote its own terminator.
        std::memset(error, 'x', sizeof error);
        EXPECT_FALSE(zk_cd_bmd_start(c.id, true, error, sizeof error));
        EXPECT_EQ(std::string(error), c.error);
        // Comparing the whole list demands exactly one line, with the same text as the buffer.
        EXPECT_EQ(recorder.linesTagged("[CD-BMD]"), std::vector<std::string>{"[CD-BMD] " + c.error});
        EXPECT_EQ(hook().framesHeld(0), 0);
        // Checked before any stop is called, so the failed start itself must have released
        // everything.
        EXPECT_EQ(hook().liveObjects(), 0) << "every DeckLink object obtained is released";
    }
    // A failure leaves nothing running: the next start on a good device works.
    test::useDeckLinkDevices(twoDevices());
    hook().reset();
    start(1001, true);
}

TEST_F(CountdownDeckLinkOutput, AFailedPlaybackStartTurnsTheOutputOffAgain) {
    // Refusing the very first frame makes the start fail after the output was enabled, so one
    // DisableVideoOutput has to answer the one EnableVideoOutput.
    test::useDeckLinkDevices(twoDevices(R"("faults": {"failFrameCreationAt": 0})"));
    hook().reset();
    EXPECT_FALSE(zk_cd_bmd_start(1001, false, nullptr, 0));
    EXPECT_EQ(eventCount("EnableVideoOutput 'Hp29'"), 1u);
    EXPECT_EQ(eventCount("DisableVideoOutput"), 1u);
    EXPECT_TRUE(hook().frames().empty());
}

TEST_F(CountdownDeckLinkOutput, TheMessageIsCutToTheBufferAndAMissingBufferOnlyLogs) {
    char small[16];
    std::memset(small, 'x', sizeof small);
    EXPECT_FALSE(zk_cd_bmd_start(7, true, small, sizeof small));
    // Sixteen bytes hold fifteen characters and the terminator. The comparison covers the full
    // buffer, so the zero in the last byte is checked as well.
    EXPECT_EQ(std::string(small, sizeof small), std::string("Selected DeckLi") + '\0');

    char untouched[4] = "abc";
    log::Recorder recorder;
    // A null buffer with a length, and a real buffer with a length of zero or less, both mean that
    // nothing may be written. Each of the three calls still logs its line.
    EXPECT_FALSE(zk_cd_bmd_start(7, true, nullptr, 16));
    EXPECT_FALSE(zk_cd_bmd_start(7, true, untouched, 0));
    EXPECT_FALSE(zk_cd_bmd_start(7, true, untouched, -3));
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(recorder.linesTagged("[CD-BMD]").size(), 3u);
}

TEST_F(CountdownDeckLinkOutput, AStopWhileTheDeviceCompletesFramesReschedulesNothing) {
    // Completions held back pile up, then arrive while the output is being stopped.
    start(1001, true);
    ASSERT_TRUE(waitFor([] { return hook().frames().size() >= 8; }));
    hook().holdCompletions(true);
    // At 59.94 a frame lasts about 16.7 ms, so 80 ms is long enough for all four frames in flight
    // to fall due while their completions are held.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    const size_t scheduledBefore = hook().frames().size();
    // Lets the held completions go from another thread 2 ms later, so that they arrive around the
    // time the stop is at work.
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        hook().holdCompletions(false);
    });
    zk_cd_bmd_stop();
    // Joined before the counts are read, so the completions are no longer held when the checks
    // begin. A thread destroyed without being joined would end the program.
    release.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Only four frames exist, so no more than four completions can have been waiting, and each
    // could reschedule its frame once before the stop took hold.
    EXPECT_LE(hook().frames().size(), scheduledBefore + 4) << "at most the completions that beat the stop";
    const size_t atRest = hook().frames().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(hook().frames().size(), atRest);
    EXPECT_EQ(hook().framesHeld(), 0);
}

}  // namespace
}  // namespace orvelo::engine
