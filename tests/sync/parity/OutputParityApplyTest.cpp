// Matching this machine's output settings to a peer's snapshot: what is written and what is
// left (8K only towards a DeckLink, key and fill only between DeckLinks, unknown texts
// skipped, unchanged values not written again), the switch to a local output of the peer's
// kind with the settings written before the output is re-engaged, the log lines, and the
// hop to the main thread from another.
#include "sync/parity/OutputParity.h"

#include "core/ThreadHandOff.h"
#include "log/Log.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"

#include "../../settings/SettingsTestStore.h"
#include "OutputSettingsValues.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace orvelo {
namespace {

using OutputParity::ListedOutput;
using OutputParity::LocalDisplay;
using test::OutputSettings;
using test::Snapshot;
using test::snapshot;

// What the main window's re-engage handler does, if it is installed at all.
enum class ReEngage { absent, succeeds, fails };

// One machine: its settings on a store of its own, its outputs and its navigation.
class ApplyWorld {
public:
    // The spies are members and already connected when this body runs, so writing the start
    // settings is counted as well. Tests therefore compare writes() before and after a call.
    explicit ApplyWorld(const OutputSettings& start, ReEngage reEngage = ReEngage::absent) {
        start.writeTo(settings);
        // Leaves the handler unset, which is a different case from a handler that returns false.
        if (reEngage == ReEngage::absent) return;
        // The settings are copied at the moment of the call, which lets a test tell whether they
        // had been written by then. The handler holds this object's address, so a world must stay
        // where it was built.
        navigation.reEngageDeviceHandler = [this, reEngage] {
            settingsSeenByReEngage.push_back(OutputSettings::readFrom(settings));
            return reEngage == ReEngage::succeeds;
        };
    }

    // Everything handed out points into this object, so it must not outlive the world. The two
    // lists are read when they are asked for, so outputs added after this call are still seen.
    OutputParity::ApplyServices services() {
        return {.settings = &settings,
                .navigation = &navigation,
                .outputs = {[this] { return screens; }, [this] { return devices; }},
                .mainThread = &mainThread};
    }

    // Counts every write, also of a value equal to the one held.
    int writes() const {
        int count = 0;
        for (const auto& spy : spies_) count += int(spy->count());
        return count;
    }

    // The order of the members matters: the settings are built on the fixture's store, and the
    // spies at the end connect to the settings.
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    SettingsNavigation navigation;
    ThreadHandOff mainThread;
    // Each machine begins with just its primary screen, which is not taken as an external display:
    // the row without further screens finds no target.
    std::vector<LocalDisplay> screens{{.id = 1, .name = "eDP-1", .pixels = "1920x1080", .isPrimary = true}};
    std::vector<ListedOutput> devices;
    std::vector<OutputSettings> settingsSeenByReEngage;

private:
    // Watches six settings; a write to any other would not be counted. The settings must already
    // exist when this initializer runs, hence its place after them.
    std::vector<std::unique_ptr<QSignalSpy>> spies_ = [this] {
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const SettingBase* setting : std::initializer_list<const SettingBase*>{
                 &settings.outputMode, &settings.defaultOutputFormat, &settings.idleContent, &settings.keyFillEnabled,
                 &settings.keyFillExternal, &settings.selectedOutputStableID})
            spies.push_back(std::make_unique<QSignalSpy>(setting, &SettingBase::changed));
        return spies;
    }();
};

struct ApplyCase {
    const char* name;
    OutputSettings start;
    // Passed to apply() on its own, not worked out from the selected output, so each row has to
    // keep the two in agreement.
    QString localKind;
    Snapshot peer;
    std::vector<ListedOutput> devices;
    // Added after the primary screen that every world has.
    std::vector<LocalDisplay> extraScreens;
    ReEngage reEngage;
    OutputSettings expected;
    // Equals the number of fields in which start and expected differ, since a value that already
    // matches is not written: six when all of them change, none when the peer agrees.
    int expectedWrites;
    // Compared as a whole, so the order counts: first the line about the device type, then the
    // result of re-engaging, then the summary.
    std::vector<std::string> expectedLines;
    // Re-engaged once, seeing the settings as expected.
    bool reEngaged;
};

// Found by GoogleTest by its name and signature; failure messages then show the row's name instead
// of the raw bytes of the struct.
void PrintTo(const ApplyCase& c, std::ostream* out) { *out << c.name; }

class OutputParityApply : public testing::TestWithParam<ApplyCase> {};

TEST_P(OutputParityApply, WritesWhatThisMachineCanCarryAndLogsIt) {
    const ApplyCase& c = GetParam();
    ApplyWorld world(c.start, c.reEngage);
    world.devices.insert(world.devices.end(), c.devices.begin(), c.devices.end());
    world.screens.insert(world.screens.end(), c.extraScreens.begin(), c.extraScreens.end());
    // Taken after the world is built, so that the start settings do not count as writes of the
    // call.
    const int writesBefore = world.writes();
    log::Recorder recorder;

    // Runs on the main thread, where the work is finished when the call returns and can be checked
    // at once.
    OutputParity::apply(c.peer, c.localKind, world.services());

    EXPECT_EQ(OutputSettings::readFrom(world.settings), c.expected);
    EXPECT_EQ(world.writes() - writesBefore, c.expectedWrites);
    // The summary describes the peer's snapshot, not what was taken over. With unknown texts it
    // still appears, naming the mode as Follow Source and showing the format text unchanged.
    EXPECT_EQ(recorder.linesTagged("[SYNC]"), c.expectedLines);
    if (c.reEngaged) {
        // A list of one entry checks two things: the handler ran exactly once, and every setting
        // was already in place when it did.
        EXPECT_EQ(world.settingsSeenByReEngage, std::vector<OutputSettings>{c.expected});
    } else {
        // Also the branch for a machine without a handler, even though its output was switched and
        // all settings were written.
        EXPECT_TRUE(world.settingsSeenByReEngage.empty());
    }
}

const OutputSettings kAjaUhd{.mode = AJAOutputMode::fixed,
                             .format = AJAOutputFormat::uhd2160p2997,
                             .idle = AJAIdleContent::black,
                             .selectedOutput = "aja:Kona 5:0"};
// Differs from the AJA start in every field, so each setting that is taken over or left alone can
// be told from the result.
const Snapshot kDeckLink8KFollowing = snapshot("bmd", "followSource", "uhd4320p5994", "image", true, true);
// The same line is expected whether or not the 8K format was taken: the machine that keeps UHD
// logs it too.
const std::string kMatched8K =
    "[SYNC] output settings matched to peer: DeckLink · Follow Source · idle 8K 4320p 59.94 (quad SDI)";
// What the AJA start becomes once a DeckLink is there to switch to: all six settings change, which
// makes six writes.
const OutputSettings kOnDeckLink8K{.mode = AJAOutputMode::followSource,
                                   .format = AJAOutputFormat::uhd4320p5994,
                                   .idle = AJAIdleContent::image,
                                   .keyFill = true,
                                   .keyFillExternal = true,
                                   .selectedOutput = "bmd:1001"};
// Of several devices of the peer's kind the first one listed is chosen: with bmd:1001 and bmd:1002
// present it is bmd:1001.
const std::string kSwitchToDeckLink = "[SYNC] output device type aja → bmd: selecting bmd:1001 and re-engaging";
// Key and fill is on and external is off, the reverse of the peers it is matched with, so
// following and staying give different results. Its device is not in the list of outputs, yet the
// selection stays because the kind already agrees.
const OutputSettings kBmdKeying{.format = AJAOutputFormat::hd1080p50, .keyFill = true, .selectedOutput = "bmd:7"};

// Rows run from a switch of device, through targets that are not there, to peers with nothing to
// change. In the row that starts without an output, the screen named DP-2 wins as display:21
// although its size is empty and HDMI-1 has the peer's 1280x720, so the name goes before the size.
// That peer also has key and fill on, which a display does not take over. A format that is not 8K,
// such as 1080p 25, is taken even when no target of the peer's kind exists.
INSTANTIATE_TEST_SUITE_P(
    Snapshots, OutputParityApply,
    testing::Values(
        ApplyCase{"NoDeckLinkHereKeepsThe8KFormatButTakesModeAndIdle",
                  kAjaUhd,
                  "aja",
                  kDeckLink8KFollowing,
                  {{"aja", "aja:Kona 5:0"}, {"display", "display:20"}},
                  {},
                  ReEngage::succeeds,
                  {.mode = AJAOutputMode::followSource,
                   .format = AJAOutputFormat::uhd2160p2997,
                   .idle = AJAIdleContent::image,
                   .selectedOutput = "aja:Kona 5:0"},
                  2,
                  {"[SYNC] output device type differs (aja here, bmd on the peer) — no DeckLink target on this "
                   "machine, keeping aja",
                   kMatched8K},
                  false},
        ApplyCase{"ADeckLinkHereTakesThe8KFormatKeyAndFillAndTheDevice",
                  kAjaUhd,
                  "aja",
                  kDeckLink8KFollowing,
                  {{"bmd", "bmd:1001"}, {"bmd", "bmd:1002"}},
                  {},
                  ReEngage::succeeds,
                  kOnDeckLink8K,
                  6,
                  {kSwitchToDeckLink, "[SYNC] re-engage after device-type match: ready", kMatched8K},
                  true},
        ApplyCase{"AReEngageThatFailsIsNotReady",
                  kAjaUhd,
                  "aja",
                  kDeckLink8KFollowing,
                  {{"bmd", "bmd:1001"}},
                  {},
                  ReEngage::fails,
                  kOnDeckLink8K,
                  6,
                  {kSwitchToDeckLink, "[SYNC] re-engage after device-type match: not ready", kMatched8K},
                  true},
        ApplyCase{"NoReEngageHandlerIsNotReady",
                  kAjaUhd,
                  "aja",
                  kDeckLink8KFollowing,
                  {{"bmd", "bmd:1001"}},
                  {},
                  ReEngage::absent,
                  kOnDeckLink8K,
                  6,
                  {kSwitchToDeckLink, "[SYNC] re-engage after device-type match: not ready", kMatched8K},
                  false},
        ApplyCase{"ADisplayByNameFromNoOutput",
                  {.selectedOutput = ""},
                  "none",
                  snapshot("display", "followSource", "hd1080p5994", "black", true, false, "DP-2", "1280x720"),
                  {},
                  {{.id = 20, .name = "HDMI-1", .pixels = "1280x720"}, {.id = 21, .name = "DP-2", .pixels = ""}},
                  ReEngage::succeeds,
                  {.mode = AJAOutputMode::followSource,
                   .format = AJAOutputFormat::hd1080p5994,
                   .selectedOutput = "display:21"},
                  3,
                  {"[SYNC] output device type none → display: selecting display:21 and re-engaging",
                   "[SYNC] re-engage after device-type match: ready",
                   "[SYNC] output settings matched to peer: External Display · Follow Source · idle 1080p 59.94"},
                  true},
        ApplyCase{"NoExternalScreenKeepsTheOutput",
                  kAjaUhd,
                  "aja",
                  snapshot("display", "fixed", "hd1080p25", "black", false, false, "DP-2", "1280x720"),
                  {},
                  {},
                  ReEngage::succeeds,
                  {.format = AJAOutputFormat::hd1080p25, .selectedOutput = "aja:Kona 5:0"},
                  1,
                  {"[SYNC] output device type differs (aja here, display on the peer) — no External Display target "
                   "on this machine, keeping aja",
                   "[SYNC] output settings matched to peer: External Display · Fixed 1080p 25"},
                  false},
        ApplyCase{"BetweenDeckLinksKeyAndFillFollow",
                  kBmdKeying,
                  "bmd",
                  snapshot("bmd", "fixed", "uhd4320p24", "black", false, true),
                  {{"bmd", "bmd:1001"}},
                  {},
                  ReEngage::succeeds,
                  {.format = AJAOutputFormat::uhd4320p24, .keyFillExternal = true, .selectedOutput = "bmd:7"},
                  3,
                  {"[SYNC] output settings matched to peer: DeckLink · Fixed 8K 4320p 24 (quad SDI)"},
                  false},
        ApplyCase{"FromADeckLinkWithoutOneKeyAndFillStay",
                  kBmdKeying,
                  "bmd",
                  snapshot("aja", "fixed", "hd1080p50", "black", false, true),
                  {},
                  {},
                  ReEngage::succeeds,
                  kBmdKeying,
                  0,
                  {"[SYNC] output device type differs (bmd here, aja on the peer) — no AJA target on this machine, "
                   "keeping bmd",
                   "[SYNC] output settings matched to peer: AJA · Fixed 1080p 50"},
                  false},
        ApplyCase{"UnknownTextsAreSkipped",
                  kAjaUhd,
                  "aja",
                  snapshot("aja", "loop", "hd720p50", "video", true, true),
                  {},
                  {},
                  ReEngage::succeeds,
                  kAjaUhd,
                  0,
                  {"[SYNC] output settings matched to peer: AJA · Follow Source · idle hd720p50"},
                  false},
        ApplyCase{"AlreadyMatchingWritesNothing",
                  kAjaUhd,
                  "aja",
                  snapshot("aja", "fixed", "uhd2160p2997", "black"),
                  {},
                  {},
                  ReEngage::succeeds,
                  kAjaUhd,
                  0,
                  {"[SYNC] output settings matched to peer: AJA · Fixed UHD 2160p 29.97"},
                  false}),
    [](const testing::TestParamInfo<ApplyCase>& info) { return info.param.name; });

TEST(OutputParityApplyThread, FromAnotherThreadTheSettingsChangeLaterOnTheMainThread) {
    ApplyWorld world(kAjaUhd, ReEngage::succeeds);
    world.devices.push_back({"bmd", "bmd:1001"});
    std::vector<bool> writtenOnMainThread;
    // Three of the settings that differ between the start and the peer's snapshot, so each of them
    // has to be written.
    for (const SettingBase* setting : std::initializer_list<const SettingBase*>{
             &world.settings.outputMode, &world.settings.defaultOutputFormat, &world.settings.selectedOutputStableID})
        QObject::connect(setting, &SettingBase::changed, setting,
                         [&] { writtenOnMainThread.push_back(QThread::currentThread() == qApp->thread()); });
    // Holds pointers into the world, which outlives the thread because the join comes before the
    // end of the test.
    const OutputParity::ApplyServices services = world.services();
    log::Recorder recorder;

    std::thread caller([&] { OutputParity::apply(kDeckLink8KFollowing, QStringLiteral("aja"), services); });
    // After the join apply() has returned, but this thread has not run its event loop since. The
    // handed-over work is therefore still waiting, and the two checks below must come before
    // anything that processes events.
    caller.join();
    EXPECT_EQ(OutputSettings::readFrom(world.settings), kAjaUhd);
    EXPECT_TRUE(recorder.linesTagged("[SYNC]").empty());

    // Waiting runs the event loop, which lets the handed-over work start. The re-engage is a good
    // sign to wait for because it comes after the settings are written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.settingsSeenByReEngage.empty(); }));
    EXPECT_EQ(OutputSettings::readFrom(world.settings), kOnDeckLink8K);
    // Three entries, because each watched setting is written once.
    EXPECT_EQ(writtenOnMainThread, std::vector<bool>(3, true));
    // The summary is logged after the re-engage. The wait tests its condition between events, so
    // the work that logs it has finished by then.
    EXPECT_EQ(recorder.linesTagged("[SYNC]").back(), kMatched8K);
}

}  // namespace
}  // namespace orvelo
