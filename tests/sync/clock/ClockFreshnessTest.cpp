// A recorded datagram heard again, or a beacon from far in the past, is dropped; a suspend
// is noticed from the two clocks.
#include "sync/clock/ClockBackupReceiver.h"
#include "sync/clock/ClockFreshness.h"
#include "sync/clock/ClockProbeAnswerer.h"
#include "sync/clock/WakeDetector.h"

#include "ClockTestPackets.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvelo {
namespace {

using test::kClockSecret;
using test::kOtherSecret;
using test::kSecond;

// A fixed clock in the form the packet code takes, a plain function, so an echo's t3 is known in
// advance.
std::int64_t nowAtTenSeconds() { return 10 * kSecond; }

// A number is newer when the forward distance from the last one, modulo 2^32, is 1 to 0x7fffffff.
// From 0xfffffff0 to 5 it is 21, so 5 is newer. From 1 to 0x80000000 it is 0x7fffffff, the
// farthest still accepted; one more counts as older.
TEST(ClockFreshness, SequenceNumbersCountForwardAcrossTheWrap) {
    struct Case {
        quint32 candidate, last;
        bool newer;
    } const cases[] = {
        {2, 1, true},          {1, 1, false},          {1, 2, false},         {0, 0xffffffff, true},
        {5, 0xfffffff0, true}, {0xfffffff0, 5, false}, {0x80000000, 1, true}, {0x80000001, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNewerSequence(c.candidate, c.last), c.newer) << c.candidate << " after " << c.last;
    }
    SequenceGate gate;
    EXPECT_TRUE(gate.accept(0xfffffffe)) << "anything first";
    EXPECT_TRUE(gate.accept(0xffffffff));
    EXPECT_TRUE(gate.accept(0));
    EXPECT_FALSE(gate.accept(0));
    EXPECT_FALSE(gate.accept(0xffffffff));
    gate.reset();
    EXPECT_TRUE(gate.accept(7));
}

// The offset is what the Primary's clock is ahead by. With 10 s here and an offset of 5 s, the
// Primary's clock shows 15 s, so send times from 12 s to 18 s pass, both ends included. The last
// two cases overflow a plain subtraction, and a wrapped result could land inside that window.
TEST(ClockFreshness, ABeaconMustBeSentNearNowOnceTheClockIsHealthy) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        std::int64_t sent;
        std::optional<std::int64_t> offset;
        bool plausible;
    } const cases[] = {
        {"unhealthy: any time", -kMax, std::nullopt, true},
        {"just sent", 15 * kSecond, 5 * kSecond, true},
        {"three seconds old", 12 * kSecond, 5 * kSecond, true},
        {"a little over three seconds old", 12 * kSecond - 1, 5 * kSecond, false},
        {"three seconds ahead", 18 * kSecond, 5 * kSecond, true},
        {"far ahead", 30 * kSecond, 5 * kSecond, false},
        {"absurd time, pinned not wrapped", kMax, -kMax, false},
        {"absurdly old", -kMax, kMax, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(beaconTimePlausible(c.sent, 10 * kSecond, c.offset), c.plausible) << c.name;
    }
}

// The answerer takes its clock as a plain function, which cannot carry state, so the time sits in
// a global. Set it before each answer() call.
std::int64_t steppedNow = 0;
std::int64_t readSteppedNow() { return steppedNow; }

// The prober's own port must count forward. Another port takes over when its t1 is later than the
// last one answered, even if its sequence starts again: 110 s beats 102 s at 16 s, only 8 s after
// the last answer. The earlier port's 103 s then loses to 110 s. An earlier t1 gets in only after
// 10 s of silence, counted from the last answered probe: 25.9 s is too soon after 16 s, 26 s is
// enough. The refused probe at 25.9 s does not restart that count.
TEST(ClockFreshness, OnlyAProbeNewerThanTheLastOneAnsweredGetsAnEchoAndOnlyALaterRunTakesTheBeacons) {
    const ClockSender otherPort{test::kProber.host, quint16(test::kProber.port + 1)};
    const ClockSender thirdPort{test::kProber.host, quint16(test::kProber.port + 2)};
    struct Step {
        const char* name;
        ClockSender from;
        quint32 seq;
        std::int64_t t1;
        std::int64_t arrivesNs;
        bool echoed;
        ClockSender proberAfter;
    };
    // t1 is the Backup's clock; the Primary's runs apart from it.
    const Step steps[] = {
        {"the first probe", test::kProber, 3, 100 * kSecond, 5 * kSecond, true, test::kProber},
        {"heard again", test::kProber, 3, 100 * kSecond, 5 * kSecond, false, test::kProber},
        {"an older one", test::kProber, 2, 99 * kSecond, 5 * kSecond, false, test::kProber},
        {"the next one", test::kProber, 4, 101 * kSecond, 6 * kSecond, true, test::kProber},
        {"the last one again from another port", otherPort, 4, 101 * kSecond, 7 * kSecond, false, test::kProber},
        {"an older one from another port", otherPort, 1, 50 * kSecond, 7 * kSecond, false, test::kProber},
        {"the prober goes on", test::kProber, 5, 102 * kSecond, 8 * kSecond, true, test::kProber},
        {"a restarted program, counting from 1", otherPort, 1, 110 * kSecond, 16 * kSecond, true, otherPort},
        {"the earlier run's port, still counting on", test::kProber, 6, 103 * kSecond, 16 * kSecond, false, otherPort},
        {"an earlier time after 9.9 s of silence", thirdPort, 1, 5 * kSecond, 25'900'000'000, false, otherPort},
        {"an earlier time after 10 s of silence: a restarted machine", thirdPort, 1, 5 * kSecond, 26 * kSecond, true,
         thirdPort},
        {"the restarted machine's next", thirdPort, 2, 6 * kSecond, 27 * kSecond, true, thirdPort},
    };
    ClockProbeAnswerer answerer;
    EXPECT_FALSE(answerer.prober());
    for (const Step& step : steps) {
        steppedNow = step.arrivesNs;
        const auto echo = answerer.answer(kClockSecret, clockpacket::probeBytes(kClockSecret, {step.seq, step.t1}),
                                          step.from, &readSteppedNow);
        EXPECT_EQ(echo.has_value(), step.echoed) << step.name;
        EXPECT_EQ(answerer.prober(), step.proberAfter) << step.name;
    }
    // A probe that fails its tag changes nothing: the prober's silence still counts from 27 s.
    steppedNow = 36 * kSecond;
    EXPECT_FALSE(answerer.answer(kClockSecret, clockpacket::probeBytes(kOtherSecret, {3, 7 * kSecond}), thirdPort,
                                 &readSteppedNow));
    EXPECT_EQ(answerer.prober(), thirdPort);
    steppedNow = 37 * kSecond;
    // Its t1 of 1 s is earlier than the 6 s last answered, so only the silence lets it in: 37 − 27
    // = 10 s. Had the badly tagged probe at 36 s counted, this one would come 1 s later and be
    // refused.
    EXPECT_TRUE(
        answerer.answer(kClockSecret, clockpacket::probeBytes(kClockSecret, {9, kSecond}), otherPort, &readSteppedNow));
    EXPECT_EQ(answerer.prober(), otherPort);
    // The clock stays at 37 s and the next probe has a lower sequence and an earlier t1 than the
    // last one answered, so it gets its echo only because reset() forgot that one.
    answerer.reset();
    EXPECT_FALSE(answerer.prober());
    EXPECT_TRUE(
        answerer.answer(kClockSecret, clockpacket::probeBytes(kClockSecret, {1, 1}), otherPort, &readSteppedNow))
        << "a new run answers the first good probe from anywhere";
}

// The Primary receives the probe 1 ms after t1 by its own clock and replies at 10 s.
QByteArray echoOf(quint32 seq, std::int64_t t1) {
    return clockpacket::echoBytes(kClockSecret, {seq, t1}, t1 + 1'000'000, &nowAtTenSeconds);
}

TEST(ClockFreshness, AnEchoCountsOnlyOnceAndOnlyInItsOwnBurst) {
    // t2 is 1 ms after t1 and t3 is nowAtTenSeconds(): the Primary held the probe 9 ms.
    constexpr std::int64_t t1 = 10 * kSecond - 10'000'000;
    ClockBackupReceiver receiver;
    receiver.beginBurst();
    receiver.probeSent(1, t1);
    const QByteArray echo = echoOf(1, t1);
    // Heard 15 ms after t1, less the 9 ms the Primary held it, the rtt is 6 ms.
    receiver.receive(kClockSecret, echo, t1 + 15'000'000, std::nullopt);
    ASSERT_TRUE(receiver.burstBest());
    EXPECT_EQ(receiver.burstBest()->rttNs, 6'000'000);

    // Heard again later it would look faster and replace the best; it is not heard.
    receiver.receive(kClockSecret, echo, t1 + 12'000'000, std::nullopt);
    EXPECT_EQ(receiver.burstBest()->rttNs, 6'000'000);

    // Probe 2 is still waiting when the next burst begins. The new burst forgets it along with the
    // old best, so its echo finds no probe to match although its 3 ms rtt would be good.
    receiver.probeSent(2, t1);
    receiver.beginBurst();
    EXPECT_EQ(receiver.probesInFlight(), 0u) << "one burst in flight at most";
    receiver.receive(kClockSecret, echoOf(2, t1), t1 + 12'000'000, std::nullopt);
    EXPECT_FALSE(receiver.burstBest()) << "an echo of the last burst's probe";
}

// Each call makes a new clip id, so two beacons with the same number still differ in their bytes.
// A test that replays a datagram must keep the first one.
QByteArray beaconOf(quint32 seq, std::int64_t sent) {
    return clockpacket::beaconBytes(kClockSecret, {seq, QUuid::createUuid(), 1, true, sent});
}

// An offset of 0 means a healthy clock that agrees with the Primary's. Beacon 6 is first refused
// for its age, then taken under the same number with no offset, so a beacon refused for its time
// does not use up its sequence number. After the reset, 5 is accepted again although 6 came last.
TEST(ClockFreshness, ABeaconHeardAgainOrFromLongAgoIsDropped) {
    ClockBackupReceiver receiver;
    const std::optional<std::int64_t> healthyOffset = 0;
    const QByteArray five = beaconOf(5, nowAtTenSeconds());
    EXPECT_TRUE(receiver.receive(kClockSecret, five, nowAtTenSeconds(), healthyOffset));
    EXPECT_FALSE(receiver.receive(kClockSecret, five, nowAtTenSeconds(), healthyOffset)) << "replayed";
    EXPECT_FALSE(receiver.receive(kClockSecret, beaconOf(4, nowAtTenSeconds()), nowAtTenSeconds(), healthyOffset))
        << "older";
    EXPECT_FALSE(
        receiver.receive(kClockSecret, beaconOf(6, nowAtTenSeconds() - 60 * kSecond), nowAtTenSeconds(), healthyOffset))
        << "sent a minute ago";
    EXPECT_TRUE(
        receiver.receive(kClockSecret, beaconOf(6, nowAtTenSeconds() - 60 * kSecond), nowAtTenSeconds(), std::nullopt))
        << "an unhealthy clock cannot judge the time";
    receiver.reset();
    EXPECT_TRUE(receiver.receive(kClockSecret, five, nowAtTenSeconds(), healthyOffset)) << "a new run";
}

// The boot clock runs on during a suspend and the monotonic clock does not, so a sleep shows as a
// change in their difference. It starts at 50 s; 50.999999999 s is still noise, and 147 s is a
// wake. From there it stays at 147 s, then shrinks by 1 s and 1 ns in the last step, which counts
// too: the change matters in both directions.
TEST(WakeDetector, AGapOfOverASecondBetweenTheClocksIsAWake) {
    struct Step {
        std::int64_t boot, monotonic;
        bool woke;
    } const steps[] = {
        {100 * kSecond, 50 * kSecond, false},                // baseline
        {101 * kSecond, 51 * kSecond, false},                // both moved alike
        {102 * kSecond + 999'999'999, 52 * kSecond, false},  // a second apart: noise
        {200 * kSecond, 53 * kSecond, true},                 // asleep a minute and a half
        {201 * kSecond, 54 * kSecond, false},                // measured from the wake on
        {202 * kSecond, 56 * kSecond + 1, true},             // a clock stepping oddly
    };
    WakeDetector detector;
    for (const Step& step : steps) {
        EXPECT_EQ(detector.woke(step.boot, step.monotonic), step.woke) << step.boot;
    }
    // Without the reset, the difference would jump from about 146 s to 840 s and count as a wake.
    detector.reset();
    EXPECT_FALSE(detector.woke(900 * kSecond, 60 * kSecond)) << "a new baseline";
}

}  // namespace
}  // namespace orvelo
