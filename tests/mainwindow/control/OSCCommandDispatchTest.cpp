// Remote commands from a real OSC peer (liblo's oscsend) through the real receiver on
// loopback: they drive the same members as the buttons and keys on a real clip, a Backup
// that follows its Primary keeps only its own level and mute, the error lines, the numbers
// from the network that are not finite or far too large, and the clip numbering.

#include "ControlWorld.h"
#include "mainwindow/PlaylistRowQueries.h"
#include "remote/osc/OSCEncode.h"
#include "settingsui/OSCLogModel.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <regex>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::clipRow;
using test::transportClip;

// The name is what /load/name looks for and what the status and log texts quote; the clip behind
// it is the same for all rows.
PlaylistItem namedClip(const QString& name) {
    PlaylistItem row = clipRow(transportClip());
    row.displayName = name;
    return row;
}

// Tests send real network messages, then move the test clock so that the player and the published
// state follow before anything is checked.
class RemoteCommands : public testing::Test {
protected:
    void SetUp() override {
        world.oscLog.setCapturing(true);
        world.control->start();
        // A datagram sent before the socket is bound is simply lost, so no test may start until
        // the receiver listens.
        ASSERT_TRUE(QTest::qWaitFor([this] { return world.oscReceiver.isListening(); }, test::kNetworkWaitMs))
            << world.oscReceiver.statusText().toStdString();
        // Drops the lines of the start-up, so that tests can compare the recorded lines exactly.
        recorder.clear();
    }

    // The first row cued as a double click cues it, with the published state caught up.
    void cueFirstRow(QList<PlaylistItem> rows) {
        // The steps build on each other: the rows must be there to be cued, the file must be open
        // before a command can act on it, and the 200 ms let the published state follow the
        // engine.
        world.transport.setRows(std::move(rows));
        world.transport.activation->handleDoubleClick(0);
        ASSERT_TRUE(world.transport.settle());
        ASSERT_TRUE(world.transport.player->isFileLoaded());
        world.transport.advance(milliseconds(200));
    }

    // A message is the address, then the type tags, then the values as text, as oscsend takes
    // them: {"/load/index", "i", "3"}. The clock moves after each send, so use world.oscsend
    // directly where the state before that step matters.
    void send(const QStringList& message) {
        world.oscsend(message);
        world.transport.advance(milliseconds(200));
    }

    test::ControlWorld world;
    log::Recorder recorder;
};

// /play and /pause name a state and are no toggles: a repeated /play must not pause the clip.
// /playpause does toggle, so from the pause it starts the clip again.
TEST_F(RemoteCommands, PlayAndPauseStartAndStopTheClipAndRepeatsChangeNothing) {
    cueFirstRow({clipRow(transportClip())});
    send({"/play"});
    EXPECT_TRUE(world.transport.engineRolling());
    send({"/play"});
    EXPECT_TRUE(world.transport.engineRolling());
    send({"/pause"});
    EXPECT_FALSE(world.transport.engineRolling());
    send({"/pause"});
    EXPECT_FALSE(world.transport.engineRolling());
    send({"/playpause"});
    EXPECT_TRUE(world.transport.engineRolling());
}

TEST_F(RemoteCommands, PlayAndPauseDuringAReverseShuttleSetItsSpeed) {
    cueFirstRow({clipRow(transportClip())});
    // Frame 40 leaves room to run backwards without reaching the start at once. The scrub frame is
    // set to match, so that the published position agrees with the engine.
    world.transport.player->seekToFrame(40);
    world.settle();
    world.transport.state.setScrubFrame(40);
    send({"/rewind"});
    send({"/rewind"});
    // Two rewinds reach -4. /play then sets the speed to 1 and ends the reverse run instead of
    // toggling to a pause; /ff doubles that to 2, and /pause sets 0.
    EXPECT_EQ(world.transport.state.jklSpeed(), -4);
    send({"/play"});
    EXPECT_EQ(world.transport.state.jklSpeed(), 1);
    EXPECT_FALSE(world.transport.player->isReversing());
    send({"/ff"});
    EXPECT_EQ(world.transport.state.jklSpeed(), 2);
    send({"/pause"});
    EXPECT_EQ(world.transport.state.jklSpeed(), 0);
}

// Clip numbers start at 1 and pass over folders, so number 3 is Finale in raw row 3. Names are
// compared without case or surrounding blanks, and the first match wins: " \tintro " finds row 0,
// not INTRO in row 2.
TEST_F(RemoteCommands, LoadCommandsCueTheRowTheyName) {
    PlaylistItem folder = PlaylistItem::folderNamed(QStringLiteral("Act 1"));
    world.transport.setRows({namedClip("Intro"), folder, namedClip("INTRO"), namedClip("Finale")});

    send({"/load/index", "i", "3"});
    EXPECT_EQ(world.transport.playlist.currentIndex(), 3);
    send({"/load/name", "s", " \tintro "});
    EXPECT_EQ(world.transport.playlist.currentIndex(), 0);

    // Number 0 and number 4 lie just outside the three clips. These and the unknown name leave the
    // current row as it was and write one line each.
    send({"/load/index", "i", "0"});
    send({"/load/index", "i", "4"});
    send({"/load/name", "s", "Encore"});
    EXPECT_EQ(world.transport.playlist.currentIndex(), 0);
    EXPECT_EQ(recorder.linesTagged("[OSC-RX]"),
              (std::vector<std::string>{"[OSC-RX] /load/index 0 out of range (1...3 clips)",
                                        "[OSC-RX] /load/index 4 out of range (1...3 clips)",
                                        "[OSC-RX] /load/name: no clip named \"Encore\""}));
}

// Names from a crafted datagram: one that would forge a line and colour a terminal, and one
// as long as a datagram holds.
TEST_F(RemoteCommands, ANameFromThePeerIsLoggedOnOneLineCutAndEscaped) {
    world.transport.setRows({namedClip("Intro")});
    struct Case {
        const char* what;
        QString name;
        std::string line;
    };
    // The line break and the escape byte come out as the visible texts \n and \x1B. The long name
    // is cut to kOutsideTextBytes, followed by its full length of 65000 bytes, so the line stays
    // short but still tells how much came.
    const Case cases[] = {
        {"a forged line and a terminal colour", QStringLiteral("Encore\n[SETTINGS] forged\x1b[31m"),
         "[OSC-RX] /load/name: no clip named \"Encore\\n[SETTINGS] forged\\x1B[31m\""},
        {"65,000 bytes", QString(65000, QLatin1Char('x')),
         "[OSC-RX] /load/name: no clip named \"" + std::string(log::kOutsideTextBytes, 'x') + "…[65000 bytes]\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.clear();
        world.sendDatagram(oneStringMessage(QStringLiteral("/orvelo/load/name"), c.name));
        EXPECT_EQ(recorder.linesTagged("[OSC-RX]"), std::vector<std::string>{c.line});
        // Counts lines of all tags, so a name that broke out into a [SETTINGS] line of its own
        // would be noticed.
        EXPECT_EQ(recorder.lines().size(), 1u);
    }
    // No row was cued before, and a refused name must not cue one.
    EXPECT_EQ(world.transport.playlist.currentIndex(), -1);
}

// Refused names are limited per second, but the lines that are held back are counted, and a later
// line carries the count.
TEST_F(RemoteCommands, AFloodOfRefusedNamesWritesAFewLinesASecondAndSaysHowManyWereLeftOut) {
    world.transport.setRows({namedClip("Intro")});
    constexpr int kSent = 60;
    for (int i = 0; i < kSent; ++i) {
        world.sendDatagram(oneStringMessage(QStringLiteral("/orvelo/load/name"), QStringLiteral("Encore %1").arg(i)));
    }
    // Asks just for fewer lines than messages, so the test does not depend on the exact limit.
    EXPECT_LT(recorder.linesTagged("[OSC-RX]").size(), std::size_t(kSent));

    // The next second's first line says how many were not written: every refusal is either
    // a line or counted in one.
    QTest::qWait(1100);
    world.sendDatagram(oneStringMessage(QStringLiteral("/orvelo/load/name"), QStringLiteral("Late")));
    const std::vector<std::string> lines = recorder.linesTagged("[OSC-RX]");
    const std::regex leftOut(R"( \((\d+) more such lines left out\)$)");
    std::size_t counted = 0;
    // The sum runs over all lines because the flood itself may cross a second and leave a count
    // midway. With 5 lines written and 55 held back, the late line makes 6 + 55 = 61, which is the
    // 60 sent plus the late one.
    for (const std::string& line : lines) {
        if (std::smatch match; std::regex_search(line, match, leftOut)) counted += std::stoul(match[1]);
    }
    EXPECT_EQ(lines.size() + counted, std::size_t(kSent) + 1);
    // The count must be at the very end of the late line, after the complete refusal text.
    EXPECT_TRUE(std::regex_search(lines.back(), leftOut)) << lines.back();
    EXPECT_TRUE(lines.back().starts_with("[OSC-RX] /load/name: no clip named \"Late\"")) << lines.back();
}

TEST_F(RemoteCommands, TheIncomingLogShowsARefusedCommandAsRefusedAndATakenOneAsTaken) {
    world.transport.setRows({namedClip("Intro"), namedClip("Finale")});
    // The model exists before the first message, so its rows can be compared with the cases by
    // index.
    OSCLogModel model(world.oscLog);
    struct Case {
        QStringList message;
        QString refusal;
    };
    // The order matters: "no clip is loaded" needs /goto/seconds to come before the good
    // /load/index. The /jumptomark after that load meets a row without bookmarks, hence the empty
    // range 1...0.
    const Case cases[] = {
        {{"/goto/seconds", "f", "1"}, "no clip is loaded"},
        {{"/load/index", "i", "0"}, "out of range (1...2 clips)"},
        {{"/load/index", "i", "2"}, ""},
        {{"/load/name", "s", "Encore"}, "no clip named \"Encore\""},
        {{"/jumptomark", "i", "1"}, "out of range (1...0)"},
        {{"/load/index", "i", "3"}, "out of range (1...2 clips)"},
        {{"/pause"}, ""},
    };
    for (const Case& c : cases) send(c.message);
    ASSERT_EQ(model.rowCount(), int(std::size(cases)));
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex entry = model.index(row);
        SCOPED_TRACE(cases[row].message.join(' ').toStdString());
        // A refused command still counts as matched; the refusal is kept in a role of its own and
        // is empty for a command that was taken.
        EXPECT_TRUE(entry.data(OSCLogModel::MatchedRole).toBool());
        EXPECT_EQ(entry.data(OSCLogModel::RefusalRole).toString(), cases[row].refusal);
        EXPECT_EQ(entry.data(Qt::ToolTipRole).toString(),
                  cases[row].refusal.isEmpty() ? QString() : "Refused: " + cases[row].refusal);
    }
    EXPECT_EQ(world.transport.playlist.currentIndex(), 1) << "only the good /load/index cued its row";

    // Following is a reason to refuse even a /play that needs no value, and the log shows that
    // reason like the others.
    world.transport.becomeFollowingBackup();
    send({"/play"});
    EXPECT_EQ(model.index(model.rowCount() - 1).data(OSCLogModel::RefusalRole).toString(),
              "this Backup follows its Primary");
}

// The clip has 50 frames at 25 fps, so the last one is 49. One second is frame 25, while 99
// seconds would be 2475 and is held at 49; 150 percent is held there too, and -5 percent at 0.
TEST_F(RemoteCommands, SeeksLandInsideTheClipAndBookmarksOutOfRangeAreLogged) {
    PlaylistItem row = clipRow(transportClip());
    // The bookmarks are deliberately out of order: /jumptomark counts in list order, so mark 1 is
    // frame 30 and mark 2 is frame 10.
    row.bookmarks = {TimecodeBookmark{QUuid::createUuid(), 30, {}}, TimecodeBookmark{QUuid::createUuid(), 10, {}}};
    cueFirstRow({row});
    struct Seek {
        QStringList message;
        std::int64_t frame;
    };
    const Seek seeks[] = {
        {{"/goto/seconds", "f", "1"}, 25},     {{"/goto/seconds", "f", "99"}, 49}, {{"/goto/percent", "f", "150"}, 49},
        {{"/goto/percent", "f", "-5"}, 0},     {{"/jumptomark", "i", "1"}, 30},    {{"/jumptomark", "i", "2"}, 10},
        {{"/goto/seconds", "d", "1e300"}, 49},
    };
    for (const Seek& seek : seeks) {
        SCOPED_TRACE(seek.message.join(' ').toStdString());
        send(seek.message);
        // A seek lands some time after its command, so the frame is waited for rather than read
        // once.
        EXPECT_TRUE(world.transport.waitForEngineFrame(seek.frame)) << world.transport.engineFrame();
    }
    send({"/jumptomark", "i", "3"});
    send({"/jumptomark", "i", "0"});
    EXPECT_EQ(recorder.linesTagged("[OSC-RX]"),
              (std::vector<std::string>{"[OSC-RX] /jumptomark 3 out of range (1...2)",
                                        "[OSC-RX] /jumptomark 0 out of range (1...2)"}));
}

TEST_F(RemoteCommands, NumbersThatAreNotFiniteAreDroppedWithALineAndHugeOnesAreHeld) {
    PlaylistItem row = clipRow(transportClip());
    // Starting at 18 dB, the adjustment by 5 would give 23 and is held at 20. The huge negative
    // one is held at -60.
    row.gainDB = 18;
    cueFirstRow({row});
    world.transport.player->seekToFrame(20);
    ASSERT_TRUE(world.transport.waitForEngineFrame(20));
    // The receiver itself refuses numbers that are not finite; the relay from a Primary
    // hands its commands straight to the dispatcher.
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const auto relay = world.transport.mirror.relayDelivery();
    for (const auto& [kind, value] : {std::pair{OSCCommand::Case::gotoSeconds, nan},
                                      {OSCCommand::Case::gotoPercent, inf},
                                      {OSCCommand::Case::volumeAdjust, -inf},
                                      {OSCCommand::Case::jump, nan}})
        relay(OSCCommand::withNumber(kind, value));
    // This one goes over the network and is refused before it reaches the dispatcher.
    send({"/goto/seconds", "d", "nan"});
    // Neither the relayed seeks nor the one from the network may move the clip from frame 20.
    EXPECT_EQ(world.transport.engineFrame(), 20);
    send({"/volume/adjust", "f", "5"});
    send({"/volume/adjust", "d", "-1e300"});
    send({"/jump", "d", "1e300"});
    send({"/jumptolast", "f", "3.5"});
    // Four calls for the four finite messages: the jump of 1e300 is held at 1e+09, and none of the
    // non-finite values reached a member.
    EXPECT_EQ(world.hookCalls,
              (QStringList{"applyClipGain(20)", "applyClipGain(-60)", "jumpByOffset(1e+09)", "jumpToRemaining(3.5)"}));
    const std::vector<std::string> dropped = recorder.linesTagged("[OSC-RX]");
    // The four relayed commands account for all four lines, so the refusal in the receiver adds
    // none with this tag.
    ASSERT_EQ(dropped.size(), 4u);
    EXPECT_EQ(dropped[0], "[OSC-RX] gotoSeconds(nan) dropped: its value is not a finite number");
    EXPECT_EQ(dropped[2], "[OSC-RX] volumeAdjust(-inf) dropped: its value is not a finite number");
}

// The row already loops, so /loop with 1 calls nothing, while /loop with 0 and /loop without a
// value both toggle: thirteen messages make twelve calls.
TEST_F(RemoteCommands, TheWindowsOtherMembersAreReachedByTheirCommands) {
    PlaylistItem looping = namedClip("Loop");
    looping.isLooping = true;
    world.transport.setRows({looping});
    world.transport.playlist.setCurrentIndex(0);
    // "T" is the OSC true tag, which has no value after it. /muteall without an argument reaches
    // the member without a value, unlike the forms with "T" or a number.
    const QStringList messages[] = {
        {"/jumptostart"},       {"/jumptoend"},   {"/markin"},      {"/markout"},
        {"/cleartrim"},         {"/select/next"}, {"/select/prev"}, {"/loop", "i", "1"},
        {"/loop", "i", "0"},    {"/loop"},        {"/muteall"},     {"/muteall", "T"},
        {"/muteall", "i", "0"},
    };
    for (const QStringList& message : messages) send(message);
    EXPECT_EQ(world.hookCalls,
              (QStringList{"jumpToStart", "jumpToEnd", "setInAtPlayhead", "setOutAtPlayhead", "clearTrim",
                           "selectNextInPlaylist", "selectPreviousInPlaylist", "toggleLoop", "toggleLoop",
                           "setAllChannelsMuted", "setAllChannelsMuted(true)", "setAllChannelsMuted(false)"}));
}

// The cycle goes from off to next to first. A 0 while it is off is no step, a 1 steps to next, and
// without a value the command steps on regardless, here to first.
TEST_F(RemoteCommands, AutoNextStepsTheRowsCycleOnlyWhenTheValueDiffers) {
    world.transport.setRows({namedClip("A"), namedClip("B")});
    world.transport.playlist.setCurrentIndex(0);
    send({"/autonext", "i", "0"});
    EXPECT_FALSE(world.transport.playlist.items()[0].autoplayNext);
    send({"/autonext", "i", "1"});
    EXPECT_TRUE(world.transport.playlist.items()[0].autoplayNext);
    send({"/autonext"});
    EXPECT_TRUE(world.transport.playlist.items()[0].autoplayFirst);
}

// Commands from the network and from the Primary are treated differently: a /play from the network
// is ignored with a line, while the same play through the relay starts the clip. Level and mute
// still obey the network, so -3 dB becomes -6.
TEST_F(RemoteCommands, AFollowingBackupKeepsOnlyItsLevelAndMuteButPlaysWhatItsPrimaryRelays) {
    PlaylistItem row = clipRow(transportClip());
    row.gainDB = -3;
    cueFirstRow({row});
    world.transport.becomeFollowingBackup();
    send({"/play"});
    send({"/load/name", "s", "x"});
    EXPECT_FALSE(world.transport.engineRolling());
    send({"/volume/adjust", "f", "-3"});
    send({"/muteall", "i", "1"});
    EXPECT_EQ(world.hookCalls, (QStringList{"applyClipGain(-6)", "setAllChannelsMuted(true)"}));
    EXPECT_EQ(recorder.linesTagged("[OSC-RX]"),
              (std::vector<std::string>{"[OSC-RX] ignored play — this Backup follows its Primary",
                                        "[OSC-RX] ignored loadName(x) — this Backup follows its Primary"}));

    world.transport.mirror.relayDelivery()(OSCCommand::plain(OSCCommand::Case::play));
    world.settle();
    EXPECT_TRUE(world.transport.engineRolling());
}

TEST_F(RemoteCommands, AFiringPrimaryRelaysTheAdaptersCommandsAndCarriesThemOutAtTheDeadline) {
    PlaylistItem row = clipRow(transportClip());
    row.bookmarks = {TimecodeBookmark{QUuid::createUuid(), 30, {}}};
    cueFirstRow({row});
    test::TransportWorld& transport = world.transport;
    transport.becomeMirroringPrimary(test::TransportWorld::Firing::on);

    // Sent with world.oscsend and not with send, which would also move the clock and could carry
    // it past the deadline before frame 0 is checked.
    world.oscsend({"/goto/seconds", "f", "1"});
    EXPECT_EQ(transport.engineFrame(), 0) << "nothing moves before the common deadline";
    transport.passCommonDeadline();
    EXPECT_TRUE(transport.waitForEngineFrame(25)) << transport.engineFrame();
    world.oscsend({"/jumptomark", "i", "1"});
    transport.passCommonDeadline();
    EXPECT_TRUE(transport.waitForEngineFrame(30)) << transport.engineFrame();
    // The bookmark travels as seconds, for the Backup to turn into a frame at its own rate.
    EXPECT_EQ(transport.relayedCommands(),
              (std::vector<OSCCommand>{OSCCommand::withNumber(OSCCommand::Case::gotoSeconds, 1.0),
                                       OSCCommand::withNumber(OSCCommand::Case::gotoSeconds, 30.0 / 25.0)}));

    // The play goes to the dispatcher at once and leaves through the start gate.
    world.oscsend({"/play"});
    // The third relay follows the two seeks, and is there without a common deadline being passed
    // first.
    ASSERT_EQ(transport.relays.size(), 3u);
    EXPECT_EQ(transport.relays[2].cmd, OSCCommand::plain(OSCCommand::Case::play));
    EXPECT_TRUE(QTest::qWaitFor([&] { return transport.engineRolling(); }, test::kPatienceMs));
    // Zero means that no start instant is left over, which a later play could otherwise pick up.
    EXPECT_EQ(transport.mirror.pendingPlayGateNs(), 0) << "the local play took its start instant";
}

// The key still names the port but begins with false, so the receiver has recorded that it is not
// to listen there.
TEST(RemoteReceiverSetup, ASecondCopyOnTheMachineNeverListens) {
    test::ControlWorld world(2);
    world.control->start();
    EXPECT_FALSE(world.oscReceiver.isListening());
    EXPECT_EQ(world.oscReceiver.boundKey(), QStringLiteral("false|%1").arg(world.receivePort));
}

// The two functions are each other's inverse for clips: raw rows 0, 2 and 3 are numbers 1, 2 and
// 3. The folder in raw row 1, raw row 4 past the end, and the numbers 0 and 4 give nothing.
TEST(ClipNumbering, FoldersHaveNoNumberAndNumbersBeyondTheClipsNameNoRow) {
    test::TransportWorld world;
    world.setRows({namedClip("a"), PlaylistItem::folderNamed(QStringLiteral("f")), namedClip("b"), namedClip("c")});
    const std::optional<int> numbers[] = {1, std::nullopt, 2, 3, std::nullopt};
    for (int raw = 0; raw < 5; ++raw) EXPECT_EQ(clipOnlyIndex(world.playlist, raw), numbers[raw]) << raw;
    const std::optional<int> rows[] = {std::nullopt, 0, 2, 3, std::nullopt};
    for (int number = 0; number < 5; ++number) EXPECT_EQ(rawIndex(world.playlist, number), rows[number]) << number;
    EXPECT_EQ(clipCount(world.playlist), 3);
}

}  // namespace
}  // namespace orvelo
