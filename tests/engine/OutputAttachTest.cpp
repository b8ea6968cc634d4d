// Attaching outputs: by stable identifier and by index with their fallbacks, failures
// that leave the preview in place, devices opened and closed outside the sink mutex,
// idle output on an attached card, the fixed output format, and a card unplugged
// while playing. The outputs are listed for real (simulated AJA cards from a JSON file,
// reported screens); each attach makes a recording device of the listed kind.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OutputFixtures.h"
#include "PlaybackTestSupport.h"
#include "engine/base/FourCC.h"
#include "engine/output/OutputEnumeration.h"
#include "engine/picture/FrameConverter.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

// Attaches recorded outputs to a player and checks which sink ends up in place, what it was
// configured to and what was written to it. useOutputs decides what the enumeration lists;
// AttachWorld then answers each attach with a RecordingSink, and all of these share one log. An
// attach opens the device and configures it for the loaded clip or an idle picture, and a failure
// puts a preview back. Output threads write to the log while a test runs, so its fields are read
// under its mutex or through a snapshot.
constexpr const char* kOneCard = R"({"cards": [{"name": "Kona 5", "serial": "K5000001"}]})";

// Every attach of the player makes a RecordingSink of the listed output's kind, all
// recording into one log; `made` lists the outputs sinks were made for.
struct AttachWorld {
    // The maker set in the constructor holds a pointer to this object, so an AttachWorld must stay
    // where it was built and not be copied or moved.
    VideoFilePlayer player;
    test::RecordingSinkOptions options;
    // Shared with the sinks, so what a sink recorded, its destruction included, can still be read
    // after the player has let go of it.
    std::shared_ptr<test::RecordingSinkLog> log = std::make_shared<test::RecordingSinkLog>();
    std::vector<OutputDeviceDescriptor> made;
    // Not owned: the player has the sink, and the pointer dangles once that device is detached or
    // replaced.
    test::RecordingSink* last = nullptr;

    explicit AttachWorld(test::RecordingSinkOptions sinkOptions = {}) : options(std::move(sinkOptions)) {
        player.setDeviceSinkMaker([this](const OutputDeviceDescriptor& device) {
            // A copy per attach, so that setting the kind of the listed device leaves the other
            // options as the test gave them.
            test::RecordingSinkOptions kindOptions = options;
            kindOptions.kind = device.kind;
            auto sink = std::make_unique<test::RecordingSink>(kindOptions, log);
            // Taken before the return hands the sink over, after which `sink` is empty.
            last = sink.get();
            made.push_back(device);
            return sink;
        });
    }
};

// Replaces the whole list of cards and screens. The counter gives each call a file name of its own
// (attach-cards-0.json, then attach-cards-1.json), so no call writes over an earlier file. An
// empty string lists no cards.
void useOutputs(const std::string& cardsJson, const std::vector<test::Screen>& screens) {
    static int file = 0;
    test::useAjaCards("attach-cards-" + std::to_string(file++) + ".json", cardsJson);
    test::installScreens(screens);
}

// The rate is compared exactly, so an expected format has to hold the very value the player uses,
// such as 29.97 and not 30000/1001.
bool sameFormat(const VideoFormatSpec& a, const VideoFormatSpec& b) {
    return a.width == b.width && a.height == b.height && a.fps == b.fps && a.keyFill == b.keyFill;
}

// Gives the first listed device of the kind. If there is none the result is empty, which an attach
// treats as no identifier asked for and not as an error.
std::string stableIdOfKind(int kind) {
    for (const OutputDeviceDescriptor& device : enumerateOutputDevices())
        if (device.kind == kind) return device.stableID;
    return {};
}

class OutputAttach : public ::testing::Test {
protected:
    // The lists belong to the process, not to a player, and would carry over into the next test.
    // This runs even when an ASSERT ends the test body early.
    void TearDown() override { useOutputs("", {}); }
};

// The table holds the fallback rules. A listed identifier gets its own output. An unknown or empty
// one gets the first card, with a notice only when an identifier was asked for. A second screen is
// not used as a fallback: without a card the preview stays.
TEST_F(OutputAttach, ByStableIdentifierPicksThatOutputOrTheFirstCard) {
    struct Case {
        const char* name;
        const char* cards;
        std::vector<test::Screen> screens;
        // The identifier asked for: "aja"/"display" for the listed one of that kind.
        std::string asked;
        bool attached;
        int kind;
        std::string attachedName;
        // True where the output attached is another than the one asked for.
        bool notice;
    };
    // Only HDMI-1 of these two is offered as an output; the first screen is not listed.
    const std::vector<test::Screen> twoScreens = {{"eDP-1", 1}, {"HDMI-1", 77}};
    const Case cases[] = {
        {"the card by its own identifier", kOneCard, twoScreens, "aja", true, kSinkKindAJA, "Kona 5", false},
        {"a display by its own identifier", kOneCard, twoScreens, "display", true, kSinkKindExternalDisplay, "HDMI-1",
         false},
        {"a DeckLink that is not there: the card, said so", kOneCard, twoScreens, "bmd:123456789", true, kSinkKindAJA,
         "Kona 5", true},
        {"no identifier: the first card, nothing to say", kOneCard, twoScreens, "", true, kSinkKindAJA, "Kona 5",
         false},
        {"no identifier with only a second screen", "", twoScreens, "", false, kSinkKindPreview, "", false},
        {"an unknown identifier with only a second screen", "", twoScreens, "bmd:1", false, kSinkKindPreview, "",
         false},
        {"nothing at all", "", {{"eDP-1", 1}}, "aja:Kona 5:0", false, kSinkKindPreview, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useOutputs(c.cards, c.screens);
        AttachWorld world;
        std::string asked = c.asked;
        // Looked up after useOutputs, because the identifiers come from the list just installed.
        if (asked == "aja") asked = stableIdOfKind(kSinkKindAJA);
        if (asked == "display") asked = stableIdOfKind(kSinkKindExternalDisplay);
        log::Recorder recorder;

        EXPECT_EQ(world.player.initializeOutputByStableID(asked.c_str()), c.attached);
        EXPECT_EQ(world.player.activeOutputKind(), c.kind);
        EXPECT_EQ(world.player.getAttachedDeviceName(), c.attachedName);
        // Despite its name this is also true for an attached display, as the second case shows.
        EXPECT_EQ(world.player.isAJADeviceReady(), c.attached);
        // The sink in place always works: a device, or a fresh preview.
        EXPECT_TRUE(world.player.parts().sink.isReady());
        const std::string notice = world.player.getAttachNotice();
        EXPECT_EQ(!notice.empty(), c.notice) << notice;
        if (c.notice) {
            // The notice has to name both the output that was asked for and the one used in its
            // place.
            EXPECT_NE(notice.find(asked), std::string::npos) << notice;
            EXPECT_NE(notice.find(c.attachedName), std::string::npos) << notice;
            EXPECT_TRUE(test::loggedWith(recorder, "[SINK] stored output '" + asked + "' is not present"));
            // A working attach leaves no error; the notice is what the status shows.
            EXPECT_EQ(world.player.getLastAJAError(), "");
        }
        if (c.attached) {
            EXPECT_EQ(world.player.getLastAJAError(), "");
        }
    }
}

// Of the negative indexes, -1 alone means no output; -3 is out of range like 7 and falls back to
// device 0.
TEST_F(OutputAttach, ByIndexUsesDeviceZeroOutOfRangeAndThePreviewForNone) {
    struct Case {
        const char* name;
        const char* cards;
        int index;
        bool attached;
        std::string error;
        const char* line;
    };
    const Case cases[] = {
        {"index 7 of 2 devices", kOneCard, 7, true, "",
         "[SINK] device index 7 out of range (2 devices) \u2014 using 0"},
        {"a negative index other than -1", kOneCard, -3, true, "", "[SINK] device index -3 out of range"},
        {"no device chosen", kOneCard, -1, false, "", "[SINK] no output device selected \u2014 preview/idle"},
        {"no devices at all", "", 0, false, "No output devices found (AJA or Blackmagic)",
         "[SINK] No output devices found (AJA or Blackmagic)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second screen would count as a device, so the case without any output lists the
        // first screen alone. With the card there are two devices: the card and HDMI-1.
        useOutputs(c.cards, c.cards[0] != '\0' ? std::vector<test::Screen>{{"eDP-1", 1}, {"HDMI-1", 77}}
                                               : std::vector<test::Screen>{{"eDP-1", 1}});
        AttachWorld world;
        log::Recorder recorder;
        EXPECT_EQ(world.player.initializeAJADevice(c.index), c.attached);
        EXPECT_TRUE(test::loggedWith(recorder, c.line));
        // Choosing no output is not a failure and leaves the error empty, whereas finding no
        // devices sets it.
        EXPECT_EQ(world.player.getLastAJAError(), c.error);
        if (c.attached) {
            // One sink made means the bad index was replaced before anything was opened. Device 0
            // is the card, so cards come ahead of displays in the list.
            ASSERT_EQ(world.made.size(), 1u);
            EXPECT_EQ(world.made[0].kind, kSinkKindAJA);
            EXPECT_EQ(world.player.activeOutputKind(), kSinkKindAJA);
        } else {
            EXPECT_TRUE(world.made.empty());
            EXPECT_EQ(world.player.activeOutputKind(), kSinkKindPreview);
            EXPECT_TRUE(world.player.parts().sink.isReady());
        }
    }
}

// An attach can fail at two points, opening the device and configuring it for the loaded clip.
// After either one the player must have a ready preview, the device's own words as the error, and
// no hold on the failed sink.
TEST_F(OutputAttach, AFailedAttachLeavesAWorkingPreviewAndTheDevicesReason) {
    const std::string uhdClip = test::testMediaPath(test::flatFrameNumberedClip("25", 0.4, 128, 3840, 2160));
    ASSERT_FALSE(uhdClip.empty());
    struct Case {
        const char* name;
        test::RecordingSinkOptions options;
        std::string clip;
        std::string error;
        const char* line;
    };
    test::RecordingSinkOptions refusesToOpen;
    refusesToOpen.initializeError = "The card is in use by another program.";
    test::RecordingSinkOptions hdOnly;
    // The recording sink refuses formats wider than this, so 3840x2160 is turned down and
    // 1920x1080 accepted.
    hdOnly.maxWidth = 1920;
    const Case cases[] = {
        {"the device does not open", refusesToOpen, "", "The card is in use by another program.",
         "[SINK] device initialize() failed: The card is in use by another program."},
        {"a 4K clip loaded on an HD-only card", hdOnly, uhdClip,
         "Output format 3840x2160 is not supported by this card.",
         "[SINK] device configure() rejected current clip: Output format 3840x2160"},
    };
    useOutputs(kOneCard, {{"eDP-1", 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttachWorld world(c.options);
        if (!c.clip.empty()) {
            // Loaded before the attach, so the card is asked for the clip's 3840x2160. With no
            // clip the same limit leads to a retry at 1080p instead, as the idle test shows.
            ASSERT_TRUE(world.player.loadVideoFile(c.clip));
        }
        log::Recorder recorder;
        EXPECT_FALSE(world.player.initializeAJADevice(0));
        EXPECT_TRUE(test::loggedWith(recorder, c.line));
        EXPECT_EQ(world.player.getLastAJAError(), c.error);
        EXPECT_EQ(world.player.activeOutputKind(), kSinkKindPreview);
        EXPECT_EQ(world.player.getAttachedDeviceName(), "");
        EXPECT_TRUE(world.player.parts().sink.isReady());
        // The log outlives the sink and tells that the refused device was released.
        EXPECT_TRUE(world.log->destroyed);
        // The clip still plays, into the preview.
        if (!c.clip.empty()) {
            EXPECT_TRUE(world.player.play());
            world.player.stop();
        }
    }
}

// The recording sink calls whileOpeningOrClosing in the middle of opening or closing. The callback
// polls the player from another thread and waits for the answer, so a player that held its sink
// mutex around the device call would keep the poll waiting until the five seconds ran out.
TEST_F(OutputAttach, DevicesAreOpenedAndClosedWhileTheMainThreadCanStillPoll) {
    useOutputs(kOneCard, {{"eDP-1", 1}});
    test::RecordingSinkOptions options;
    // Set after the world is built, since the callback is part of the options the world is built
    // from. The callback captures the variable by reference and so sees the later value; until
    // then it does nothing.
    VideoFilePlayer* polled = nullptr;
    std::vector<std::thread> pollers;
    std::vector<std::shared_future<void>> polls;
    // What the application's once-a-second presence poll does, from its own thread, while
    // a device opens or closes; it must not wait for the device.
    options.whileOpeningOrClosing = [&] {
        if (polled == nullptr) return;
        // Shared between the callback and the poller, so a poll that finishes after the wait has
        // given up still finds its promise alive.
        auto done = std::make_shared<std::promise<void>>();
        polls.push_back(done->get_future().share());
        pollers.emplace_back([polled, done] {
            polled->isAJADevicePresentLive();
            polled->activeOutputKind();
            done->set_value();
        });
        EXPECT_EQ(polls.back().wait_for(std::chrono::seconds(5)), std::future_status::ready)
            << "a poll waited for the device to open or close";
    };
    AttachWorld world(options);
    polled = &world.player;
    ASSERT_TRUE(world.player.initializeAJADevice(0));  // opens
    ASSERT_TRUE(world.player.initializeAJADevice(0));  // closes the first, opens again
    world.player.shutdownAJADevice();                  // closes
    // The threads use the player, so they are joined while it still exists.
    for (std::thread& poller : pollers) poller.join();
    // One poll for the first open, two for the close and open of the second attach, one for the
    // shutdown.
    EXPECT_EQ(polls.size(), 4u);
}

// Losing the card changes nothing by itself: the presence poll turns false, and it is the shutdown
// after it that stops playback and brings the preview back.
TEST_F(OutputAttach, AnUnpluggedCardMidPlayDetachesToThePreview) {
    useOutputs(kOneCard, {{"eDP-1", 1}});
    AttachWorld world;
    ASSERT_TRUE(world.player.initializeAJADevice(0));
    // Valid until shutdownAJADevice below, which destroys the sink.
    test::RecordingSink* card = world.last;
    ASSERT_TRUE(world.player.loadVideoFile(test::testMediaPath(test::frameNumberedClip("25", 2))));
    // The card paces nothing: a loop keeps the clip playing when the card goes, however
    // slowly the machine runs this.
    world.player.setLooping(true);
    ASSERT_TRUE(world.player.play());
    // Five written frames show that playback is under way before the card goes.
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*world.log) >= 5; }));
    EXPECT_TRUE(world.player.isAJADevicePresentLive());

    card->setPresent(false);
    // What the application sees on its next poll, and what it does about it.
    EXPECT_FALSE(world.player.isAJADevicePresentLive());
    log::Recorder recorder;
    world.player.shutdownAJADevice();
    // Compared as a whole list: the detach may write these two lines under the tag, in this order,
    // and no others.
    EXPECT_EQ(recorder.linesTagged("[SINK]"),
              (std::vector<std::string>{"[SINK] detach to preview: stopping output threads, releasing device",
                                        "[SINK] detach to preview: done"}));
    EXPECT_TRUE(world.log->destroyed);
    EXPECT_FALSE(world.player.isPlaying());
    EXPECT_EQ(world.player.activeOutputKind(), kSinkKindPreview);
    EXPECT_EQ(world.player.getAttachedDeviceName(), "");
    // The clip carries on into the preview at its own rate. The card paced nothing, so the
    // detach may have found the clip on its last frame, where a play is refused by design
    // (the window rewinds then): it plays from the top.
    EXPECT_DOUBLE_EQ(world.player.parts().sink.configuredRate(), 25.0);
    ASSERT_TRUE(world.player.seekToFrame(0));
    EXPECT_TRUE(world.player.play());
    world.player.stop();
}

// --- Idle output -----------------------------------------------------------------------

TEST_F(OutputAttach, AnHdOnlyCardIdlesAt1080pAfterTheRetryAndStopsForAClip) {
    // With nothing loaded the card is first asked for 3840x2160 at 29.97. It refuses that width,
    // and the second try at 1080p keeps the rate. The test then follows the idle pictures through
    // a load, which stops them, and an unload, which starts them again.
    useOutputs(kOneCard, {{"eDP-1", 1}});
    test::RecordingSinkOptions hdOnly;
    hdOnly.maxWidth = 1920;
    hdOnly.waitRate = 100;
    AttachWorld world(hdOnly);
    log::Recorder recorder;
    ASSERT_TRUE(world.player.initializeAJADevice(0));
    EXPECT_TRUE(test::loggedWith(recorder,
                                 "[IDLE] configure 3840x2160@29.970 failed (Output format 3840x2160 is not "
                                 "supported by this card.) \u2014 retrying idle at 1080p"));
    {
        // The idle thread writes to this log as well. The block releases the mutex before the wait
        // below, whose condition locks it again on each try.
        std::lock_guard lock(world.log->mutex);
        ASSERT_EQ(world.log->configured.size(), 2u);
        // Entry 0 is the refused format: refused attempts are recorded too, which is why there are
        // two.
        EXPECT_TRUE(sameFormat(world.log->configured[1], {1920, 1080, 29.97, false}));
    }
    // The retry worked, so the first refusal must not linger as an error.
    EXPECT_EQ(world.player.getLastAJAError(), "");
    // Idle pictures flow, one per frame slot of the card.
    ASSERT_TRUE(test::waitUntil([&] {
        std::lock_guard lock(world.log->mutex);
        return world.log->idleFramesWritten >= 10;
    }));
    EXPECT_TRUE(world.player.parts().idleOutput.running());

    // A clip stops the idle pictures: played frames and idle frames never meet.
    ASSERT_TRUE(world.player.loadVideoFile(test::testMediaPath(test::frameNumberedClip("25", 1))));
    // Checked straight after the load returns: the idle thread has to be stopped by then, not at
    // some later time.
    EXPECT_FALSE(world.player.parts().idleOutput.running());
    EXPECT_TRUE(test::loggedWith(recorder, "[IDLE] Idle output thread stopped"));

    // Unloading puts the card back on its idle picture in the format it is in.
    ASSERT_TRUE(world.player.unloadFile());
    EXPECT_TRUE(world.player.parts().idleOutput.running());
    std::lock_guard lock(world.log->mutex);
    // Unloading does not go back to 1080p: the idle picture runs in the clip's 320x180 at 25. The
    // lock is taken after the last call on the player, so no call has to wait for it.
    EXPECT_TRUE(sameFormat(world.log->configured.back(), {320, 180, 25, false}));
}

// Loads and unloads on one thread stop and start the idle output while format changes on another
// do the same. What is checked is that both threads finish and that the card ends up idling.
TEST_F(OutputAttach, IdleOutputIsEngagedAndStoppedFromTwoThreadsAtOnce) {
    useOutputs(kOneCard, {{"eDP-1", 1}});
    test::RecordingSinkOptions card;
    card.waitRate = 200;
    AttachWorld world(card);
    ASSERT_TRUE(world.player.initializeAJADevice(0));
    const std::string clip = test::testMediaPath(test::frameNumberedClip("25", 1));
    // The settings window changes the default format while a load runs on its own thread.
    std::thread loads([&] {
        for (int round = 0; round < 5; ++round) {
            EXPECT_TRUE(world.player.loadVideoFile(clip));
            world.player.unloadFile();
        }
    });
    for (int round = 0; round < 20; ++round) {
        // Alternates between 25 and 50 so that each round really changes the format.
        world.player.setDefaultOutputFormat(1920, 1080, round % 2 == 0 ? 25.0 : 50.0);
        world.player.isAJADevicePresentLive();
    }
    // The final state means something only once the loading thread has finished.
    loads.join();
    // Nothing is loaded at the end: the card is back on its idle picture.
    world.player.unloadFile();
    EXPECT_TRUE(world.player.parts().idleOutput.running());
    EXPECT_TRUE(world.player.isAJADeviceReady());
}

TEST_F(OutputAttach, NoIdleOutputWithThePreviewOrWhenBothFormatsAreRefused) {
    useOutputs(kOneCard, {{"eDP-1", 1}});
    test::RecordingSinkOptions tiny;
    // Narrower than both idle formats, so 3840x2160 and the 1920x1080 retry are refused in turn.
    tiny.maxWidth = 1280;
    AttachWorld world(tiny);
    log::Recorder recorder;
    // No device is attached yet and the preview takes no idle pictures, so the call returns false.
    EXPECT_FALSE(world.player.engageIdleOutput());
    EXPECT_TRUE(test::loggedWith(recorder, "[IDLE] engageIdleOutput: no AJA sink attached"));

    // A card that refuses 1080p too stays unconfigured and unfed, and says why.
    ASSERT_TRUE(world.player.initializeAJADevice(0));
    EXPECT_FALSE(world.player.parts().idleOutput.running());
    // The error left is that of the second try, 1920x1080, not of the first at 3840x2160.
    EXPECT_EQ(world.player.getLastAJAError(), "Output format 1920x1080 is not supported by this card.");
    EXPECT_TRUE(test::loggedWith(recorder, "[IDLE] configure for idle format failed: Output format 1920x1080"));
}

// Kind 1 is text and 2 is an image; the values outside those in the table, 5 and -1, both become
// black. The text is stored whatever the kind, as "Kept" with black shows, and the log line ends
// with it only when it is not empty.
TEST_F(OutputAttach, IdleContentIsKeptAndHandedToTheCardWhileNothingIsLoaded) {
    struct Case {
        int kind;
        std::string text;
        DeviceIdleKind stored;
        const char* line;
    };
    const Case cases[] = {
        {1, "Back soon", DeviceIdleKind::Text, "[IDLE] idle content set to text \u2014 Back soon"},
        {2, "", DeviceIdleKind::Image, "[IDLE] idle content set to image"},
        {5, "Kept", DeviceIdleKind::Black, "[IDLE] idle content set to black \u2014 Kept"},
        {-1, "", DeviceIdleKind::Black, "[IDLE] idle content set to black"},
    };
    useOutputs(kOneCard, {{"eDP-1", 1}});
    AttachWorld world;
    ASSERT_TRUE(world.player.initializeAJADevice(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        log::Recorder recorder;
        world.player.setIdleContent(c.kind, c.text);
        // The idle thread of the attached card may log its own "[IDLE]" lines meanwhile.
        std::vector<std::string> contentLines = recorder.linesTagged("[IDLE]");
        std::erase_if(contentLines,
                      [](const std::string& line) { return line.find("idle content set") == std::string::npos; });
        EXPECT_EQ(contentLines, std::vector<std::string>{c.line});
        // Taken after setIdleContent and released at the end of the round, so the next call can
        // reach the log.
        std::lock_guard lock(world.log->mutex);
        EXPECT_EQ(world.log->idleKind, c.stored);
        EXPECT_EQ(world.log->idleText, c.text);
    }
    // The image path is set by a call of its own and handed to the card at once.
    world.player.setIdleImagePath("/srv/show/slate.png");
    std::lock_guard lock(world.log->mutex);
    EXPECT_EQ(world.log->idleImagePath, "/srv/show/slate.png");
}

// A new player follows the source, so the first call is a change and is logged. The second repeats
// the mode and logs nothing, the third changes it back.
TEST_F(OutputAttach, OutputModeLogsOnlyAChange) {
    VideoFilePlayer player;
    log::Recorder recorder;
    player.setAJAOutputMode(true);
    player.setAJAOutputMode(true);
    player.setAJAOutputMode(false);
    EXPECT_EQ(recorder.linesTagged("[AJA]"),
              (std::vector<std::string>{"[AJA] output mode -> fixed", "[AJA] output mode -> follow-source"}));
}

// --- Fixed output format -----------------------------------------------------------------

// The first v210 group of the middle row is legal black.
bool leftEdgeIsBlack(const PixelBuffer& picture) {
    // A v210 group packs six pixels into four 32-bit words of three 10-bit samples. Black is luma
    // 64 (0x40) and chroma 512 (0x200): 0x20010200 holds chroma, luma, chroma and 0x04080040 luma,
    // chroma, luma. In the middle row black at the left edge means a side bar, as bars above and
    // below do not reach there. The picture must be v210, which the caller checks first.
    const auto* words = reinterpret_cast<const uint32_t*>(picture.row(picture.height() / 2));
    return words[0] == 0x20010200 && words[1] == 0x04080040 && words[2] == 0x20010200 && words[3] == 0x04080040;
}

// Frames of three rasters must all leave as 1920x1080 v210. 1280x720 scales by 1.5 and fills the
// width; 640x480 scales by 2.25 to 1440x1080, which leaves 240 pixels at each side.
TEST_F(OutputAttach, FixedModeFitsEveryPlayedFrameIntoTheDefaultFormat) {
    struct Case {
        const char* name;
        int width;
        int height;
        bool pillarbox;
    };
    const Case cases[] = {
        {"720p fills 1080p", 1280, 720, false},
        {"4:3 gets side bars", 640, 480, true},
        {"1080p as it is", 1920, 1080, false},
    };
    useOutputs(kOneCard, {{"eDP-1", 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttachWorld world;
        world.player.setDefaultOutputFormat(1920, 1080, 25);
        world.player.setAJAOutputMode(true);
        ASSERT_TRUE(world.player.initializeAJADevice(0));
        // Without it the recorded frames would carry no picture for leftEdgeIsBlack to read.
        world.log->keepPictures = true;
        const std::string clip = test::testMediaPath(test::flatFrameNumberedClip("25", 1, 180, c.width, c.height));
        ASSERT_TRUE(world.player.loadVideoFile(clip));
        // Frames already written at this point are left out; the checks start with the first one
        // after play.
        const size_t before = test::writtenCount(*world.log);
        ASSERT_TRUE(test::playFromFullQueue(world.player));
        // One second at 25 fps, so the wait covers as many frames as the clip has.
        ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*world.log) >= before + 25; }));
        world.player.stop();
        {
            std::lock_guard lock(world.log->mutex);
            EXPECT_TRUE(sameFormat(world.log->configured.back(), {1920, 1080, 25, false}));
        }
        const auto frames = world.log->framesSnapshot();
        for (size_t index = before; index < frames.size(); ++index) {
            SCOPED_TRACE(index);
            // Format and size are asserted before the pixels are read, since leftEdgeIsBlack takes
            // the row to be v210.
            ASSERT_EQ(frames[index].pixelFormat, kPixelFormatV210);
            ASSERT_EQ(frames[index].width, 1920);
            ASSERT_EQ(frames[index].height, 1080);
            ASSERT_EQ(leftEdgeIsBlack(*frames[index].picture), c.pillarbox);
        }
    }
}

// The reverse order of the test above: the clip is loaded first and the card attached after. The
// mode then decides between the clip's format and the default one.
TEST_F(OutputAttach, AttachingWithAClipLoadedConfiguresTheFormatItsFramesAreWrittenIn) {
    struct Case {
        const char* name;
        bool fixed;
        VideoFormatSpec configured;
    };
    const Case cases[] = {
        {"follow-source: the clip's raster and rate", false, {1280, 720, 25, false}},
        // The frames are fitted into the default format, so the card must be in it too.
        {"fixed: the default output format", true, {1920, 1080, 50, false}},
    };
    useOutputs(kOneCard, {{"eDP-1", 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttachWorld world;
        // Differs from the clip in raster and in rate, so the configured format tells the two
        // modes apart.
        world.player.setDefaultOutputFormat(1920, 1080, 50);
        world.player.setAJAOutputMode(c.fixed);
        ASSERT_TRUE(
            world.player.loadVideoFile(test::testMediaPath(test::flatFrameNumberedClip("25", 1, 180, 1280, 720))));
        ASSERT_TRUE(world.player.initializeAJADevice(0));
        std::lock_guard lock(world.log->mutex);
        // A single entry: with a clip loaded the card goes straight to its format and is not set
        // up for an idle picture first.
        ASSERT_EQ(world.log->configured.size(), 1u);
        EXPECT_TRUE(sameFormat(world.log->configured[0], c.configured));
    }
}

// Fixed mode fits other clips into the default v210 format, which has no room for alpha. A clip
// played as key and fill therefore stays BGRA at its own 320x180, although the default is
// 1920x1080.
TEST_F(OutputAttach, FixedModeLeavesAKeyingClipAtItsOwnRaster) {
    useOutputs("", {{"eDP-1", 1}, {"HDMI-1", 77}});
    test::RecordingSinkOptions keyer;
    keyer.canKey = true;
    AttachWorld world(keyer);
    // Only a DeckLink keys; the listed display stands in for one here.
    world.player.setDeviceSinkMaker([&](const OutputDeviceDescriptor&) {
        test::RecordingSinkOptions options = keyer;
        options.kind = kSinkKindDeckLink;
        return std::make_unique<test::RecordingSink>(options, world.log);
    });
    world.player.setKeyFill(true, true);
    world.player.setDefaultOutputFormat(1920, 1080, 25);
    world.player.setAJAOutputMode(true);
    ASSERT_TRUE(world.player.initializeAJADevice(0));
    ASSERT_TRUE(world.player.loadVideoFile(test::testMediaPath(test::media::proRes4444Alpha())));
    // A precondition: if keying were not active the clip would be fitted like any other, and the
    // checks below would fail for a reason that has nothing to do with the fixed mode.
    ASSERT_TRUE(world.player.parts().media.keyFillActive());
    const size_t before = test::writtenCount(*world.log);
    ASSERT_TRUE(test::playFromFullQueue(world.player));
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*world.log) >= before + 10; }));
    world.player.stop();
    const auto frames = world.log->framesSnapshot();
    for (size_t index = before; index < frames.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(frames[index].pixelFormat, kPixelFormatBGRA);
        EXPECT_EQ(frames[index].width, 320);
        EXPECT_EQ(frames[index].height, 180);
    }
}

// Follows a converter from unconfigured to configured and back. While unconfigured it returns an
// empty picture, and a refused configure with a zero width does not keep a later valid one from
// working.
TEST(FrameConverter, PassesAPictureOfTheOutputRasterThroughAndNothingBeforeConfigure) {
    FrameConverter converter;
    const RetainedPixelBuffer hd = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, 1920, 1080));
    const RetainedPixelBuffer small = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, 1280, 720));
    EXPECT_FALSE(converter.convert(small));
    EXPECT_FALSE(converter.configure(0, 1080));
    ASSERT_TRUE(converter.configure(1920, 1080));
    // The same buffer comes back, not a copy: a picture already in the output raster costs no
    // conversion.
    EXPECT_EQ(converter.convert(hd).get(), hd.get());
    const RetainedPixelBuffer fitted = converter.convert(small);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->width(), 1920);
    EXPECT_EQ(fitted->height(), 1080);
    // An empty picture gives an empty result, even when configured.
    EXPECT_FALSE(converter.convert(RetainedPixelBuffer()));
    converter.teardown();
    // After teardown it is as before the first configure: the same picture that was fitted above
    // now gives nothing.
    EXPECT_FALSE(converter.convert(small));
}

}  // namespace
}  // namespace orvelo::engine
