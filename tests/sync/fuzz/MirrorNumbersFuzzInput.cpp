/*
 * Turns input bytes into relays, play fires and frame marks and checks that the deadlines and
 * corrections worked out from them stay within bounds. A message comes either from the codec or
 * field by field from Numbers, and each payload kind has its own function that runs it against
 * several clocks or Backup states. Deadlines reckoned with a clock offset are computed but not
 * bounded, because the offset may put them anywhere; the bounds apply to the clock that has none.
 */
#include "MirrorNumbersFuzzInput.h"

#include "core/SaturatingMath.h"
#include "sync/mirror/FrameMarkJudge.h"
#include "sync/mirror/RelayDeadlines.h"
#include "sync/model/SyncMessageCodec.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

using namespace orvelo;

void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "mirror numbers fuzz property broken: %s\n", property);
        std::abort();
    }
}

// Reads fixed-size values off the input, zero once it runs out.
class Numbers {
public:
    explicit Numbers(std::span<const std::byte> bytes) : bytes_(bytes) {}
    template <class Value>
    Value next() {
        // Starts from zeros, so a value cut short by the end of the input is still defined: with 3
        // bytes left, an 8-byte read fills 3 and keeps 5 zero. The copy takes any bit pattern, so
        // a double can come out as NaN.
        Value value{};
        const std::size_t size = std::min(sizeof(Value), bytes_.size());
        std::memcpy(&value, bytes_.data(), size);
        bytes_ = bytes_.subspan(size);
        return value;
    }
    std::optional<std::int64_t> maybeInteger() {
        // An odd flag byte is followed by the value, 9 bytes in all; an even one uses only itself.
        // Past the end the flag reads as zero, so the field is absent.
        return next<std::uint8_t>() % 2 ? std::optional(next<std::int64_t>()) : std::nullopt;
    }
    std::optional<double> maybeNumber() {
        return next<std::uint8_t>() % 2 ? std::optional(next<double>()) : std::nullopt;
    }

private:
    std::span<const std::byte> bytes_;
};

constexpr std::int64_t kNow = 4'000'000'000'000;
constexpr std::int64_t kWallNow = 1'765'000'000'000'000'000;

// This machine's clocks: trusted with a small offset, trusted with an absurd one, or not.
std::vector<ReceiptClock> receiptClocks() {
    std::vector<ReceiptClock> clocks;
    for (const std::int64_t offset : {std::int64_t(1'500'000), std::numeric_limits<std::int64_t>::max()}) {
        // Plain subtraction of the largest offset would overflow for a primaryNs of -2 or less,
        // hence saturating::sub.
        clocks.push_back(
            {kNow, kWallNow, true, [offset](std::int64_t primaryNs) { return saturating::sub(primaryNs, offset); }});
    }
    clocks.push_back({kNow, kWallNow, false, nullptr});
    return clocks;
}

void exerciseRelay(const SyncMessage::Relay& relay) {
    const std::optional<RelayTimes> usable = usableTimes(relay);
    if (!usable) return;
    require(!usable->behindSec || (*usable->behindSec >= 0 && *usable->behindSec <= 30), "the delay is held in range");
    require(!usable->leadMs || *usable->leadMs <= 800, "the lead is held in range");
    const std::int64_t behindNs = saturating::truncated(usable->behindSec.value_or(0) * 1e9);
    for (const ReceiptClock& clock : receiptClocks()) {
        const std::optional<std::int64_t> deadline = relayDeadline(*usable, behindNs, clock);
        // A healthy clock's deadline leaves here, before the subtraction below, which could
        // overflow for one near the end of the range. For the untrusted clock, a delay of 2 s
        // allows a deadline up to 7 s from now.
        if (!deadline || clock.healthy) continue;
        // Without the offset, a deadline is never further than the wall window or the lead.
        require(*deadline - kNow <= 5'000'000'000 + behindNs, "an untrusted clock gives a near deadline");
        require(deadlineIsUsable(*deadline, behindNs, kNow), "a near deadline is usable");
    }
}

void exerciseFire(const SyncMessage::PlayFire& fire) {
    for (const ReceiptClock& clock : receiptClocks()) {
        const std::int64_t deadline = playFireDeadline(fire, clock);
        if (!clock.healthy) require(std::abs(double(deadline - kNow)) < 5e9, "an untrusted clock fires soon");
        (void)deadlineIsUsable(deadline, 0, kNow);
    }
}

void exerciseMark(const SyncMessage::FrameMark& mark, Numbers& numbers) {
    for (const bool backupPlaying : {true, false}) {
        for (const std::optional<qint64> localClip : {std::optional<qint64>(1), std::optional<qint64>()}) {
            // Each of the four states gets a new judge, kept through the three repeats so that
            // anything it remembers of one judgement bears on the next.
            FrameMarkJudge judge;
            MarkScene scene{MirrorMarkSample{numbers.next<std::int64_t>(), 25, backupPlaying, !backupPlaying,
                                             numbers.next<std::int64_t>()},
                            localClip,
                            5000,
                            0,
                            kNow,
                            kWallNow,
                            nullptr};
            for (int repeat = 0; repeat < 3; ++repeat) {
                const std::optional<MarkCorrection> correction = judge.judge(mark, scene);
                // Without a correction the uptime stays too, so the next judgement gets the same
                // scene. After one it is 61 s later, while the boot and wall times stand still.
                if (!correction) continue;
                require(std::isfinite(correction->seconds), "a correction seeks to a finite position");
                if (correction->kind != MarkCorrection::Kind::park) {
                    require(correction->gateNs >= kNow && correction->gateNs <= kNow + 1'500'000'000,
                            "a cut or a join starts within its lead");
                }
                scene.uptimeSec += 61;
            }
        }
    }
}

void exerciseMessage(const SyncMessage& message, Numbers& numbers) {
    if (const auto* relay = std::get_if<SyncMessage::Relay>(&message.payload)) exerciseRelay(*relay);
    if (const auto* fire = std::get_if<SyncMessage::PlayFire>(&message.payload)) exerciseFire(*fire);
    if (const auto* mark = std::get_if<SyncMessage::FrameMark>(&message.payload)) exerciseMark(*mark, numbers);
}

}  // namespace

void exerciseMirrorNumbersInput(std::span<const std::byte> input) {
    if (input.empty()) return;
    // Reads the same bytes as the JSON below, so a decoded mark meets local sample values made
    // from its own text.
    Numbers numbers(input.subspan(1));
    if (std::to_integer<unsigned>(input[0]) % 2 == 0) {
        // As the link reads it.
        const QByteArrayView json(reinterpret_cast<const char*>(input.data() + 1), qsizetype(input.size() - 1));
        if (const std::optional<SyncMessage> message = decodeSyncMessage(json)) exerciseMessage(*message, numbers);
        return;
    }
    SyncMessage::Relay relay;
    relay.atPrimaryNs = numbers.maybeInteger();
    relay.behindSec = numbers.maybeNumber();
    relay.leadMs = numbers.maybeNumber();
    relay.handshake = numbers.maybeInteger();
    relay.atWallNs = numbers.maybeInteger();
    relay.clipIndex = numbers.maybeInteger();
    exerciseRelay(relay);
    // Braced lists evaluate their items left to right, which fixes the input bytes each field
    // gets; as arguments of an ordinary call their order would be unspecified.
    exerciseFire(SyncMessage::PlayFire{numbers.next<std::int64_t>(), numbers.next<std::int64_t>(),
                                       numbers.next<std::int64_t>()});
    const SyncMessage::FrameMark mark{numbers.next<std::int64_t>(), numbers.next<std::int64_t>(),
                                      numbers.next<double>(),       numbers.next<std::uint8_t>() % 2 == 1,
                                      numbers.maybeInteger(),       numbers.next<std::uint8_t>() % 2 == 1};
    exerciseMark(mark, numbers);
}
