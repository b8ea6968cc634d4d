// What the publishing tick sends, received on real sockets: the time-left message at every
// send rate and format, the status and playlist documents byte for byte with their resend
// cadence, and the countdown model it feeds; the texts and the JSON writer as tables.

#include "ControlWorld.h"
#include "mainwindow/control/RemainingTime.h"
#include "mainwindow/control/StatusJson.h"
#include "remote/osc/OSCDecode.h"

#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::clipRow;
using test::transportClip;

// Whole-second texts round up, but a remainder of about one frame does not count: 0.04 s shows
// 00:00:00 and 10.01 s shows 00:00:10, while 0.08 s already shows 00:00:01.
TEST(RemainingText, EachFormatOfTheTimeLeft) {
    struct Case {
        std::int64_t frames;
        double fps;
        const char* hhmmss;
        const char* mmss;
        const char* frameCount;
        const char* seconds;
    };
    // In mmss the minutes run on past 60, so 3725 seconds is 62:05. The seconds text is not
    // rounded to whole ones: 300 frames at 30000 / 1001 is 10.010. A negative count reads as zero,
    // and a rate of zero or NaN is treated as one frame per second.
    const Case cases[] = {
        {1, 25, "00:00:00", "00:00", "1", "0.040"},
        {2, 25, "00:00:01", "00:01", "2", "0.080"},
        {90000, 25, "01:00:00", "60:00", "90000", "3600.000"},
        {93125, 25, "01:02:05", "62:05", "93125", "3725.000"},
        {300, 30000.0 / 1001, "00:00:10", "00:10", "300", "10.010"},
        {-4, 25, "00:00:00", "00:00", "0", "0.000"},
        {3, 0, "00:00:03", "00:03", "3", "3.000"},
        {3, std::nan(""), "00:00:03", "00:03", "3", "3.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(formatOSCRemaining(c.frames, c.fps, OSCTimecodeFormat::hhmmss), QLatin1String(c.hhmmss));
        EXPECT_EQ(formatOSCRemaining(c.frames, c.fps, OSCTimecodeFormat::mmss), QLatin1String(c.mmss));
        EXPECT_EQ(formatOSCRemaining(c.frames, c.fps, OSCTimecodeFormat::frames), QLatin1String(c.frameCount));
        EXPECT_EQ(formatOSCRemaining(c.frames, c.fps, OSCTimecodeFormat::seconds), QLatin1String(c.seconds));
    }
}

// The playhead is rounded to a frame, held inside the window and subtracted from the end, which is
// itself not part of the window: 12.5 becomes 13, and 30 - 13 = 17.
TEST(RemainingText, ThePlayheadWindowCountsFromInToTheTrimmedEnd) {
    PlaylistItem row = clipRow(transportClip());  // 50 frames
    struct Case {
        std::optional<std::int64_t> in;
        std::optional<std::int64_t> out;
        double playhead;
        std::int64_t left;
    };
    // A playhead of 3 before the in point 10 counts from 10, giving 50 - 10 = 40. One at 70 is
    // held at the last frame, 49, which leaves 1, so a window never reads less than the frame on
    // air.
    const Case cases[] = {{{}, {}, 0, 50},  {{}, {}, 70, 1},    {10, {}, 3, 40},   {10, 30, 12.5, 17},
                          {{}, 30, -8, 30}, {{}, {}, 24.5, 25}, {{}, {}, -0.5, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playhead);
        row.inFrame = c.in;
        row.outFrame = c.out;
        // The assertion stops the test before the next line would read an empty optional.
        ASSERT_TRUE(playheadWindow(row, c.playhead));
        EXPECT_EQ(playheadWindow(row, c.playhead)->framesLeft(), c.left);
    }
    // Out of the clip is held, but a playhead that fits no frame number at all gives no window;
    // converting such a double to an integer is undefined in C++.
    EXPECT_FALSE(playheadWindow(row, std::nan("")));
    EXPECT_FALSE(playheadWindow(row, 1e300));
}

// Loop comes before next, and next before first. The black start is no rival to these but adds a B
// after the marker, or stands alone as " B"; the countdown leaves it out.
TEST(NameMarkers, TheFirstFlagSetWinsAndOnlyTheStatusTellsAStartInBlack) {
    PlaylistItem row = clipRow(transportClip());
    struct Case {
        bool loop, next, first, black;
        const char* status;
        const char* countdown;
    };
    const Case cases[] = {
        {true, true, true, true, " \U0001F501B", " \u21BB"},
        {false, true, true, false, " \u2192", " \u2192"},
        {false, false, true, true, " \u21BAB", " \u21BA"},
        {false, false, false, true, " B", ""},
        {false, false, false, false, "", ""},
    };
    for (const Case& c : cases) {
        row.isLooping = c.loop;
        row.autoplayNext = c.next;
        row.autoplayFirst = c.first;
        row.startInBlack = c.black;
        EXPECT_EQ(statusMarker(row), QString::fromUtf8(c.status));
        EXPECT_EQ(countdownMarker(row), QString::fromUtf8(c.countdown));
    }
}

TEST(StatusJsonText, SortedKeysEscapedSlashesAndRawUnicode) {
    // The keys go in unsorted and come out in order, so that equal contents always give equal
    // bytes. 20.0 is written as 20 and -0.0 as 0. Quotes, backslashes, slashes and control
    // characters are escaped, while the arrow and the emoji stay as they are.
    EXPECT_EQ(statusJsonObject({{"z", std::int64_t{1}},
                                {"a", QStringLiteral("A/B \"q\" \\ \t\n\x01 \u2192 \U0001F501")},
                                {"m", 0.08},
                                {"n", -0.0},
                                {"b", 20.0}}),
              QString::fromUtf8("{\"a\":\"A\\/B \\\"q\\\" \\\\ \\t\\n\\u0001 \u2192 \U0001F501\",\"b\":20,\"m\":0.08,"
                                "\"n\":0,\"z\":1}"));
    // JSON has no NaN, so one such value empties the whole text rather than dropping its key.
    EXPECT_TRUE(statusJsonObject({{"vol", std::nan("")}}).isEmpty());
    // A null string still takes its place in the array, as an empty one, so the later entries keep
    // their positions.
    EXPECT_EQ(statusJsonStringArray({QStringLiteral("a/b"), QString()}), QStringLiteral("[\"a\\/b\",\"\"]"));
}

// One OSC message of one string argument, as the senders write it.
QByteArray oscStringMessage(const QString& address, const QString& text) {
    QByteArray bytes;
    for (const QByteArray& part : {address.toUtf8(), QByteArray(",s"), text.toUtf8()}) {
        bytes += part;
        // OSC strings end in at least one zero and fill up to four bytes. The formula gives 1 to 4
        // zeros, never none: the 9 bytes of /timecode get 3, and the 8 bytes of 00:00:02 get 4.
        bytes += QByteArray(4 - part.size() % 4, '\0');
    }
    return bytes;
}

// The two message streams go to separate sockets, so a test can drain one without touching the
// other.
class Publishing : public testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port. The sockets must be bound before the settings
        // below, which read the port from them.
        ASSERT_TRUE(timecodeSocket.bind(QHostAddress::LocalHost, 0));
        ASSERT_TRUE(statusSocket.bind(QHostAddress::LocalHost, 0));
        AppSettings& settings = world.transport.settings;
        settings.oscEnabled.set(true);
        settings.oscHost.set(QStringLiteral("127.0.0.1"));
        settings.oscPort.set(timecodeSocket.localPort());
        settings.oscAddress.set(QStringLiteral("/timecode"));
        settings.oscStatusEnabled.set(true);
        settings.oscStatusHost.set(QStringLiteral("127.0.0.1"));
        settings.oscStatusPort.set(statusSocket.localPort());
        settings.countdownShowClipNames.set(true);
        settings.countdownShowBookmark.set(true);
        settings.countdownFormat.set(QStringLiteral("hhmmss"));
    }

    // Every datagram waiting on the socket, after the senders had time to deliver.
    static std::vector<QByteArray> drain(QUdpSocket& socket) {
        // The wait runs the event loop, so queued sends still get out. Draining also empties the
        // socket, which tests use to discard earlier messages.
        QTest::qWait(50);
        std::vector<QByteArray> datagrams;
        while (socket.hasPendingDatagrams()) {
            // The buffer gets the exact size of the next datagram, because readDatagram discards
            // whatever does not fit.
            QByteArray datagram(socket.pendingDatagramSize(), '\0');
            socket.readDatagram(datagram.data(), datagram.size());
            datagrams.push_back(datagram);
        }
        return datagrams;
    }

    // Starts the control (senders pointed at the sockets) with its timers held, so that the
    // test runs each tick itself.
    void startHeld() {
        // The order matters: start sets the timers going, so they can be stopped only after it.
        world.control->start();
        world.control->publisher().stopOSCTimer();
    }

    test::ControlWorld world;
    QUdpSocket timecodeSocket;
    QUdpSocket statusSocket;
};

// The status goes out even without a clip, with empty values, but the time-left message stays away
// altogether.
TEST_F(Publishing, WithoutAClipTheStatusHoldsFourKeysAndNoTimeLeftIsSent) {
    startHeld();
    for (int tick = 0; tick < 10; ++tick) world.control->publisher().publishCountdownState();
    world.control->publisher().sendOSCTimecodeIfEnabled();
    EXPECT_TRUE(drain(timecodeSocket).empty());
    // Tick 1 sends the new document, tick 10 repeats it with the playlist.
    const QByteArray document =
        oscStringMessage("/orvelo/status", "{\"clip\":\"\",\"index\":0,\"playing\":0,\"remaining\":0}");
    EXPECT_EQ(drain(statusSocket),
              (std::vector<QByteArray>{document, document, oscStringMessage("/orvelo/status/playlist", "[]")}));
    // Dashes instead of zeros keep "no clip" apart from a clip that has run out.
    EXPECT_EQ(world.countdown.state().formatted, QStringLiteral("--:--:--"));
    EXPECT_FALSE(world.countdown.state().hasClip);
}

TEST_F(Publishing, TheStatusAndPlaylistOfALoadedClipByteForByte) {
    PlaylistItem intro = clipRow(transportClip());
    intro.displayName = QStringLiteral("Intro/Act 1");
    intro.isLooping = true;
    intro.startInBlack = true;
    intro.gainDB = -3.25;
    intro.bookmarks = {TimecodeBookmark{QUuid::createUuid(), 40, {}}};
    PlaylistItem next = clipRow(transportClip());
    next.displayName = QStringLiteral("Next");
    next.autoplayNext = true;
    world.transport.setRows({PlaylistItem::folderNamed(QStringLiteral("Show")), intro, next});
    // Row 1 is the raw index, as the folder is row 0. The status then reports index 1 for another
    // reason: it counts clips from 1 and leaves the folder out.
    world.transport.activation->handleDoubleClick(1);
    world.transport.advance(milliseconds(100));
    startHeld();
    // Puts the playhead on the first frame, so that the times below can be worked out from the
    // full 50 frames.
    world.transport.state.setScrubFrame(0);
    world.control->publisher().publishCountdownState();
    const std::vector<QByteArray> status = drain(statusSocket);
    // Guards the call of back() on the vector, which would be undefined if nothing had arrived.
    ASSERT_FALSE(status.empty());
    // At 25 fps the 50 frames are 2 seconds and the bookmark at 40 is 1.6 away. The level -3.25 is
    // rounded to one decimal, -3.3. A bookmark without a name is called Bookmark, and the folder
    // before the clip does not count as prev.
    EXPECT_EQ(
        status.back(),
        oscStringMessage("/orvelo/status",
                         QString::fromUtf8("{\"bmName\":\"Bookmark\",\"bmRemaining\":1.6,\"clip\":\"Intro\\/Act 1 "
                                           "\U0001F501B\",\"index\":1,\"next\":\"Next \u2192\",\"playing\":0,"
                                           "\"prev\":\"\",\"remaining\":2,\"vol\":-3.3}")));
    // The playlist carries the bare names; the markers for loop and next belong to the status.
    EXPECT_EQ(world.control->publisher().playlistDocument(), QStringLiteral("[\"Intro\\/Act 1\",\"Next\"]"));

    const CountdownState& countdown = world.countdown.state();
    EXPECT_TRUE(countdown.hasClip);
    EXPECT_EQ(countdown.formatted, QStringLiteral("00:00:02"));
    EXPECT_EQ(countdown.currentClipName, QString::fromUtf8("Intro/Act 1 \u21BB"));
    EXPECT_EQ(countdown.nextClipName, QString::fromUtf8("Next \u2192"));
    // The countdown rounds the bookmark's 1.6 seconds up to whole seconds, while the status keeps
    // the fraction.
    EXPECT_EQ(countdown.bookmarkFormatted, QStringLiteral("00:00:02"));
}

TEST_F(Publishing, TheStatusCountsTheLastFrameAsNoTimeLeft) {
    const PlaylistItem row = clipRow(transportClip());
    world.transport.setRows({row});
    // The frame on air is not time left: one frame reads 0, two read one frame's time.
    const std::pair<std::int64_t, const char*> cases[] = {{-3, "\"remaining\":0,"},
                                                          {0, "\"remaining\":0,"},
                                                          {1, "\"remaining\":0,"},
                                                          {2, "\"remaining\":0.08,"},
                                                          {50, "\"remaining\":2,"}};
    // With 25 fps, 2 frames give 2 / 25 = 0.08 and 50 give 2. One frame, none and a negative count
    // all read 0.
    for (const auto& [framesLeft, expected] : cases) {
        const QString status =
            world.control->publisher().statusDocument(row, framesLeft, 25.0, std::nullopt, std::nullopt);
        // The comma in the expected text closes the number; without it, "remaining":0 would also
        // match 0.08.
        EXPECT_TRUE(status.contains(QLatin1String(expected))) << framesLeft << " " << status.toStdString();
    }
}

TEST_F(Publishing, ThePausedClipIsNotPlayingThoughItsRunGoesOn) {
    const PlaylistItem row = clipRow(transportClip());
    world.transport.setRows({row});
    world.transport.activation->handleDoubleClick(0);
    ASSERT_TRUE(world.transport.settle());
    VideoPlayer& player = *world.transport.player;
    const auto playingText = [&] {
        // Brings the player's published state up to date first, since the document is built right
        // after.
        player.updatePlaybackState();
        const QString status = world.control->publisher().statusDocument(row, 10, 25.0, std::nullopt, std::nullopt);
        return status.contains(QLatin1String("\"playing\":1")) ? 1 : 0;
    };
    EXPECT_EQ(playingText(), 0) << "parked";
    world.transport.playPause->togglePlayPause();
    ASSERT_TRUE(world.transport.settle());
    ASSERT_TRUE(world.transport.engineRolling());
    EXPECT_EQ(playingText(), 1);
    world.transport.playPause->togglePlayPause();
    ASSERT_TRUE(world.transport.settle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isPaused(); }, 5000));
    // The pause keeps isPlaying true, so this is the case where the status must look beyond that
    // flag. Without the assertion a player that had simply stopped would pass the last check as
    // well.
    ASSERT_TRUE(player.isPlaying()) << "a pause keeps the run";
    EXPECT_EQ(playingText(), 0) << "paused";
}

TEST_F(Publishing, AnUnchangedStatusRepeatsEverySecondAndAChangeGoesOutAtOnce) {
    startHeld();
    PlaylistItem row = clipRow(transportClip());
    std::vector<std::int64_t> statusTicks;
    std::vector<std::int64_t> playlistTicks;
    for (std::int64_t tick = 1; tick <= 50; ++tick) {
        // No row is current, so the status text stays the same, and the new playlist has to wait
        // for tick 20. It is not sent again at 30 or 40, because it has not changed since.
        if (tick == 13) world.transport.setRows({row});  // the playlist changes; the status does not
        if (tick == 17) world.transport.settings.oscStatusEnabled.set(false);
        if (tick == 20) world.transport.settings.oscStatusEnabled.set(true);
        world.control->publisher().publishCountdownState();
        const std::int64_t statusTick = world.control->publisher().statusTick();
        // The playlist address begins with the status address, so the longer one has to be tested
        // to tell the two apart.
        for (const QByteArray& datagram : drain(statusSocket))
            (datagram.startsWith("/orvelo/status/playlist") ? playlistTicks : statusTicks).push_back(statusTick);
    }
    // Ticks while status sending is off do not count: the cadence resumes where it stopped.
    EXPECT_EQ(world.control->publisher().statusTick(), 47);
    EXPECT_EQ(statusTicks, (std::vector<std::int64_t>{1, 10, 20, 30, 40}));
    EXPECT_EQ(playlistTicks, (std::vector<std::int64_t>{10, 20}));
}

TEST_F(Publishing, TheTimeLeftGoesOutAtEverySendRate) {
    PlaylistItem row = clipRow(transportClip());  // 25 fps
    world.transport.setRows({row});
    world.transport.activation->handleDoubleClick(0);
    startHeld();
    struct Case {
        OSCSendRate rate;
        int perSecond;
    };
    // Each case changes the rate, so the settings watch restarts the held timers.
    const Case cases[] = {{OSCSendRate::hz10, 10},
                          {OSCSendRate::hz30, 30},
                          {OSCSendRate::hz60, 60},
                          {OSCSendRate::hz120, 120},
                          {OSCSendRate::perFrame, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perSecond);
        // perFrame takes its rate from the clip, here 25 a second; the other rates do not depend
        // on it.
        world.transport.settings.oscSendRate.set(c.rate);
        world.transport.time.advance(milliseconds(0));  // the settings watch restarts the timers
        // Throws away what was sent up to the restart, so that the count covers exactly the second
        // that follows.
        drain(timecodeSocket);
        world.transport.time.advance(std::chrono::seconds(1));
        const std::vector<QByteArray> sent = drain(timecodeSocket);
        EXPECT_EQ(int(sent.size()), c.perSecond);
        ASSERT_FALSE(sent.empty());
        // The clip is cued but not playing, so all 50 frames stay left and the text is the same at
        // any rate.
        EXPECT_EQ(sent.back(), oscStringMessage("/timecode", "00:00:02"));
    }
    const std::pair<OSCTimecodeFormat, const char*> formats[] = {
        {OSCTimecodeFormat::mmss, "00:02"}, {OSCTimecodeFormat::frames, "50"}, {OSCTimecodeFormat::seconds, "2.000"}};
    for (const auto& [format, text] : formats) {
        world.transport.settings.oscFormat.set(format);
        // Sent by hand without moving the clock, so the new format must take effect on the very
        // next message, with no restart of the timers.
        world.control->publisher().sendOSCTimecodeIfEnabled();
        const std::vector<QByteArray> sent = drain(timecodeSocket);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), oscStringMessage("/timecode", QString::fromLatin1(text)));
    }
}

}  // namespace
}  // namespace orvelo
