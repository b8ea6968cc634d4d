/*
 * Feeds hand-built datagrams to the OSC decoder and compares the messages that come out. Byte
 * builders assemble the inputs piece by piece, so a terminator, padding or data can be left out at
 * an exact spot. Good and broken shapes go through one table, run by a single test through
 * OSCDecode::packet. Separate tests cover bundle nesting at and beyond its bound, non-finite
 * numbers, and OSCDecode::message called directly, which also tells where it stopped reading.
 */
#include "OSCBytes.h"
#include "remote/osc/OSCDecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

OSCMessage msg(const char* address, std::vector<OSCArg> args = {}) {
    return {QString::fromUtf8(address), std::move(args)};
}

// Writes the address and whatever tag string it is given, with no data after it; the comma is the
// caller's, so a case can leave it out. With ",i" the result is 12 bytes, 8 for the padded address
// and 4 for the tags, and argument data starts at offset 12.
OSCBytes playWithTags(std::string_view tags) { return OSCBytes().string("/play").string(tags); }

struct PacketCase {
    const char* name;
    OSCBytes bytes;
    // Empty means that the whole datagram gave nothing. A message with no arguments is a different
    // result, as when a tag string without its comma still gives a bare /play.
    std::vector<OSCMessage> expected;
};

OSCBytes goodMessage(const char* address) { return OSCBytes().string(address).string(",i").int32(7); }

// An argument that cannot be read discards its whole message, while a tag string without its comma
// or NUL only leaves the message bare. Missing blob padding matters just when something follows:
// with a size of 2 the data ends at byte 18 and the next argument would start at byte 20, so ",b"
// still decodes but ",bi" does not. Blobs are stepped over and add no argument. In a bundle a bad
// size ends the reading and keeps what came before, whereas a bad element is skipped and the next
// one is still read.
std::vector<PacketCase> packetCases() {
    const OSCMessage play7 = msg("/play", {OSCArg(std::int32_t{7})});
    return {
        {"empty datagram", OSCBytes(), {}},
        {"only NULs", OSCBytes().bytes({0, 0, 0, 0, 0, 0, 0, 0}), {}},
        {"address without its slash", OSCBytes().string("play"), {}},
        {"address without a NUL", OSCBytes().raw("/play"), {}},
        {"address and one NUL, padding missing",
         OSCBytes().raw(std::string_view("/play", 5)).bytes({0}),
         {msg("/play")}},
        {"tag string without its NUL", OSCBytes().string("/play").raw(",i"), {msg("/play")}},
        {"tags without the comma", playWithTags("i"), {msg("/play")}},
        {"only a comma", playWithTags(","), {msg("/play")}},
        {"int with 3 data bytes", playWithTags(",i").bytes({0, 0, 1}), {}},
        {"int", playWithTags(",i").int32(-5), {msg("/play", {OSCArg(std::int32_t{-5})})}},
        {"float 1.0", playWithTags(",f").bytes({0x3f, 0x80, 0, 0}), {msg("/play", {OSCArg(1.0f)})}},
        {"double, int64",
         playWithTags(",dh").float64(2.5).int64(-(std::int64_t{1} << 40)),
         {msg("/play", {OSCArg(2.5), OSCArg(-(std::int64_t{1} << 40))})}},
        {"double with 7 bytes", playWithTags(",d").bytes({0, 0, 0, 0, 0, 0, 0}), {}},
        {"string and symbol",
         playWithTags(",sS").string("Intro").string("x"),
         {msg("/play", {OSCArg(QStringLiteral("Intro")), OSCArg(QStringLiteral("x"))})}},
        {"string without a NUL", playWithTags(",s").raw("abc"), {}},
        {"string whose NUL is the last byte",
         playWithTags(",s").raw(std::string_view("abcdef\0", 7)),
         {msg("/play", {OSCArg(QStringLiteral("abcdef"))})}},
        {"string past the end", playWithTags(",s"), {}},
        {"invalid UTF-8 repaired",
         playWithTags(",s").bytes({'a', 0xff, 'b', 0}),
         {msg("/play", {OSCArg(QStringLiteral("a\uFFFDb"))})}},
        {"T F N I read no data",
         playWithTags(",TFNI"),
         {msg("/play", {OSCArg(true), OSCArg(false), OSCArg(OSCArg::Null{}), OSCArg(OSCArg::Impulse{})})}},
        {"blob of 3 then int",
         playWithTags(",bi").int32(3).bytes({1, 2, 3, 0}).int32(9),
         {msg("/play", {OSCArg(std::int32_t{9})})}},
        {"blob of 100 with 8 bytes", playWithTags(",b").int32(100).int64(0), {}},
        {"blob too large before an int", playWithTags(",bi").int32(100).int64(0), {}},
        {"negative blob size", playWithTags(",b").int32(-4).int32(0), {}},
        {"blob of the largest size", playWithTags(",b").int32(std::numeric_limits<std::int32_t>::max()), {}},
        {"blob whose padding is missing", playWithTags(",b").int32(2).bytes({1, 2}), {msg("/play")}},
        {"blob whose padding runs past the end before an int", playWithTags(",bi").int32(2).bytes({1, 2}), {}},
        {"unknown tag x", playWithTags(",x"), {}},
        {"time tag t", playWithTags(",t").int64(0), {}},
        {"array bracket", playWithTags(",[i]").int32(1), {}},
        {"non-ASCII tag", playWithTags(",\xc3\xa9"), {}},
        {"bytes after the last tag ignored", playWithTags(",i").int32(7).int32(8), {play7}},
        {"bundle: bad size 0 ends it",
         OSCBytes().bundleHeader().element(goodMessage("/play")).int32(0).element(goodMessage("/b")),
         {play7}},
        {"bundle: size past the end ends it",
         OSCBytes().bundleHeader().element(goodMessage("/play")).int32(64).int32(0),
         {play7}},
        {"bundle: negative size ends it",
         OSCBytes().bundleHeader().element(goodMessage("/play")).int32(-8).int64(0),
         {play7}},
        {"bundle: a bad message costs only its element",
         OSCBytes().bundleHeader().element(OSCBytes().string("bad")).element(goodMessage("/play")),
         {play7}},
        {"bundle: a '#' element that is no bundle is skipped",
         OSCBytes().bundleHeader().element(OSCBytes().string("#nope").int64(0).int32(0)).element(goodMessage("/play")),
         {play7}},
        {"bundle: nested bundle flattened in place",
         OSCBytes()
             .bundleHeader()
             .element(OSCBytes().bundleHeader().element(goodMessage("/a")).element(goodMessage("/b")))
             .element(goodMessage("/c")),
         {msg("/a", {OSCArg(std::int32_t{7})}), msg("/b", {OSCArg(std::int32_t{7})}),
          msg("/c", {OSCArg(std::int32_t{7})})}},
        {"bundle: header of 19 bytes", OSCBytes().bundleHeader().bytes({0, 0, 0}), {}},
        {"bundle: header only", OSCBytes().bundleHeader(), {}},
        {"bundle: extra letter", OSCBytes().string("#bundlex").int64(0).element(goodMessage("/play")), {}},
        {"bundle: shortened tag", OSCBytes().string("#bundl").int64(0).element(goodMessage("/play")), {}},
        {"bundle: tag without a NUL", OSCBytes().raw("#bundle"), {}},
        {"bundle: trailing bytes fewer than a size field",
         OSCBytes().bundleHeader().element(goodMessage("/play")).bytes({0, 0}),
         {play7}},
    };
}

TEST(OSCDecodePacket, GivesTheMessagesEachDatagramHolds) {
    for (const PacketCase& c : packetCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OSCDecode::packet(c.bytes.span()), c.expected);
    }
}

// Bundles nested `levels` deep around one message.
OSCBytes nestedBundles(int levels) {
    // Each pass wraps the previous result as the only element of a new bundle, so the message
    // stays innermost and zero levels give the bare message.
    OSCBytes inner = goodMessage("/deep");
    for (int level = 0; level < levels; ++level) {
        inner = OSCBytes().bundleHeader().element(inner);
    }
    return inner;
}

TEST(OSCDecodeBundle, DecodesNestingUpToItsBoundAndNothingDeeper) {
    // A bundle at the bound still gives its message; one more level around the same message must
    // give none, so both sides of the limit are held.
    EXPECT_EQ(OSCDecode::packet(nestedBundles(OSCDecode::kMaxBundleDepth).span()).size(), 1u);
    EXPECT_TRUE(OSCDecode::packet(nestedBundles(OSCDecode::kMaxBundleDepth + 1).span()).empty());
    // A too-deep element is skipped like a bad one; its neighbours still count.
    const OSCBytes mixed =
        OSCBytes().bundleHeader().element(nestedBundles(OSCDecode::kMaxBundleDepth)).element(goodMessage("/after"));
    const std::vector<OSCMessage> messages = OSCDecode::packet(mixed.span());
    // The outer bundle adds one level, which takes the nested element to one past the bound; only
    // /after remains.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].address, QStringLiteral("/after"));
}

TEST(OSCDecodeBundle, ANestingAsDeepAsTheDatagramAllowsEndsQuickly) {
    // About 4000 levels fit in the largest datagram; without the bound each would recurse.
    const std::vector<OSCMessage> messages = OSCDecode::packet(nestedBundles(4000).span());
    EXPECT_TRUE(messages.empty());
}

TEST(OSCDecodeMessage, MovesTheReadPositionPastWhatItRead) {
    struct Case {
        const char* name;
        OSCBytes bytes;
        std::size_t start;
        // Offset where the next read would start, counted with padding. It may lie past the end of
        // the bytes: the string case has 15 bytes and ends at 16, the one-byte blob has 17 and
        // ends at 20.
        std::size_t end;
    };
    const std::vector<Case> cases{
        {"address only", OSCBytes().string("/abc"), 0, 8},
        {"int", goodMessage("/a"), 0, 12},
        {"padding missing after a string", playWithTags(",s").raw(std::string_view("ab\0", 3)), 0, 16},
        {"blob padding missing", playWithTags(",b").int32(1).bytes({5}), 0, 20},
        {"from a later start", OSCBytes().int32(0).string("/a"), 4, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t position = c.start;
        EXPECT_TRUE(OSCDecode::message(c.bytes.span(), position).has_value());
        EXPECT_EQ(position, c.end);
    }
}

TEST(OSCDecodeMessage, KeepsNonFiniteNumbersAsTheyCame) {
    // NaN is unequal to itself, so comparing messages as the table does would not work here; the
    // float is tested with std::isnan and the infinity through its display text.
    const auto messages = OSCDecode::packet(playWithTags(",fd")
                                                .float32(std::numeric_limits<float>::quiet_NaN())
                                                .float64(-std::numeric_limits<double>::infinity())
                                                .span());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(std::isnan(*messages[0].args[0].get<float>()));
    EXPECT_EQ(messages[0].argsDisplay(), QStringLiteral("nan -inf"));
}

}  // namespace
