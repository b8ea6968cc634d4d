/*
 * Checks the JSON reader beneath the message codec: which texts it refuses, how it decodes
 * strings, how containers are walked and how it copes with extreme nesting. A parsed tape is a
 * flat sequence addressed by index, with a container ahead of its contents. The tape reads strings
 * from the original bytes, so the text must outlive it. The last test goes through
 * decodeSyncMessage as well, because the code that walks the tape must be as free of recursion as
 * the parser.
 */
#include "sync/model/JsonTape.h"
#include "sync/model/SyncMessageCodec.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

// Each text must give no tape and an error that names a byte position. The rows run from structure
// through numbers and literals to strings, escapes and raw bytes.
TEST(JsonTape, TextsThatAreNotOneJsonValueAreRefused) {
    // The byte rows break UTF-8 in different ways: C0 AF spells the slash in two bytes where one
    // is required, ED A0 80 would decode to the surrogate U+D800, and F4 90 80 80 to U+110000, one
    // past the last code point. The NUL rows pass an explicit length, since QByteArray would
    // otherwise end the text at the NUL.
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"empty", ""},
        {"only whitespace", " \n"},
        {"a trailing comma in an object", R"({"a":1,})"},
        {"a trailing comma in an array", "[1,]"},
        {"a leading comma", "[,1]"},
        {"a missing colon", R"({"a" 1})"},
        {"a name that is no string", "{a:1}"},
        {"a single-quoted string", "{'a':1}"},
        {"an unclosed object", R"({"a":{"b":1})"},
        {"an unclosed array", "[[1]"},
        {"a closing bracket of the other kind", R"({"a":1])"},
        {"a second value", "{} {}"},
        {"text after the value", "{}x"},
        {"a comment", "{} // note"},
        {"a byte-order mark", "\xEF\xBB\xBF{}"},
        {"a leading zero", "[01]"},
        {"a plus sign", "[+1]"},
        {"a bare point", "[.5]"},
        {"a point without digits", "[1.]"},
        {"an exponent without digits", "[1e]"},
        {"a lone minus", "[-]"},
        {"NaN", "[NaN]"},
        {"Infinity", "[Infinity]"},
        {"a misspelt literal", "[tru]"},
        {"a capitalised literal", "[True]"},
        {"an unclosed string", R"(["abc)"},
        {"a raw line break in a string", "[\"a\nb\"]"},
        {"a raw tab in a string", "[\"a\tb\"]"},
        {"an unknown escape", R"(["\x41"])"},
        {"a short unicode escape", R"(["\u41"])"},
        {"a lone high surrogate", R"(["\ud83d"])"},
        {"a high surrogate followed by text", R"(["\ud83dx"])"},
        {"a lone low surrogate", R"(["\ude00"])"},
        {"two high surrogates", R"(["\ud83d\ud83d"])"},
        {"a stray continuation byte", "[\"\x80\"]"},
        {"a truncated sequence", "[\"\xC3\"]"},
        {"an overlong slash", "[\"\xC0\xAF\"]"},
        {"an encoded surrogate", "[\"\xED\xA0\x80\"]"},
        {"a code point above U+10FFFF", "[\"\xF4\x90\x80\x80\"]"},
        {"a NUL byte outside a string", QByteArray("[1]\0", 4)},
        {"a NUL byte inside a string", QByteArray("[\"a\0\"]", 6)},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        QString error;
        EXPECT_FALSE(JsonTape::parse(text, &error).has_value());
        // Only the start of the message is fixed, as the byte position differs from row to row.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Not valid JSON at byte "))) << error.toStdString();
    }
}

// Compares the decoded UTF-8 bytes, whether a character came as an escape or directly. Escapes may
// produce what the raw text may not hold, such as a NUL byte or a line break.
TEST(JsonTape, StringsReadAsTheirDecodedText) {
    // The pair d83d, de00 joins to 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600, which is F0 9F 98 80
    // in UTF-8. U+FFFF is no assigned character but still a valid code point, so it is kept.
    const std::vector<std::pair<QByteArray, QByteArray>> cases{
        {R"("plain")", "plain"},
        {R"("")", ""},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u00e9\u00E9")", "\xC3\xA9\xC3\xA9"},
        {R"("\u0000")", QByteArray("\0", 1)},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {"\"\xF0\x9F\x98\x80 \xE2\x82\xAC\"", "\xF0\x9F\x98\x80 \xE2\x82\xAC"},
        {R"("\uffff")", "\xEF\xBF\xBF"},
    };
    for (const auto& [json, decoded] : cases) {
        SCOPED_TRACE(json.toStdString());
        const QByteArray text = "[" + json + "]";  // the tape reads from it
        const std::optional<JsonTape> tape = JsonTape::parse(text, nullptr);
        ASSERT_TRUE(tape.has_value());
        // The surrounding array takes index 0, so its first element is at 1.
        EXPECT_EQ(tape->kind(1), JsonTape::Kind::string);
        EXPECT_EQ(tape->utf8(1), decoded);
    }
}

// Walking a container means stepping from one child to the next past everything nested in it. If
// the end of the array were recorded wrongly, "b" would turn up as a member of the root or "c"
// would be missed.
TEST(JsonTape, ContainersKnowWhereTheirContentsEnd) {
    const QByteArray text = R"( {"a" : [1, {"b":null}, true], "c":"d"} )";
    const std::optional<JsonTape> tape = JsonTape::parse(text, nullptr);
    ASSERT_TRUE(tape.has_value());
    std::vector<QByteArray> names;
    std::vector<JsonTape::Kind> kinds;
    // The callback gets the indices of the name and the value, and only for direct members: the
    // inner "b" must not appear.
    tape->forEachMember(JsonTape::root(), [&](JsonTape::Index name, JsonTape::Index value) {
        names.push_back(tape->utf8(name));
        kinds.push_back(tape->kind(value));
    });
    EXPECT_EQ(names, (std::vector<QByteArray>{"a", "c"}));
    EXPECT_EQ(kinds, (std::vector<JsonTape::Kind>{JsonTape::Kind::array, JsonTape::Kind::string}));
    std::vector<JsonTape::Kind> elements;
    // Index 2 is the array: the root object is at 0 and the name "a" at 1. The object inside it
    // counts as one element, and its null is not reported.
    tape->forEachElement(2, [&](JsonTape::Index element) { elements.push_back(tape->kind(element)); });
    EXPECT_EQ(elements,
              (std::vector<JsonTape::Kind>{JsonTape::Kind::number, JsonTape::Kind::object, JsonTape::Kind::boolean}));
}

// A peer's nesting is bounded only by the frame: half a million levels must neither overflow the
// stack while parsing, reading, converting the relay command, nor while freeing.
TEST(JsonTape, HalfAMillionLevelsOfNestingAreReadWithoutRecursion) {
    constexpr int kDepth = 500'000;
    // Writes all the openings and then all the closings; a depth of 2 would give [[]].
    const auto nested = [](const char* open, const char* close) {
        return QByteArray(open).repeated(kDepth) + QByteArray(close).repeated(kDepth);
    };
    const QByteArray arrays = nested("[", "]");
    // Repeating the opening leaves the innermost object without a value, which is not valid JSON.
    // That broken piece occurs once, so the replacement mends just that level: at depth 2,
    // {"a":{"a":}} becomes {"a":{}}.
    const QByteArray objects = nested(R"({"a":)", "}").replace(QByteArray(R"({"a":})"), QByteArray("{}"));
    ASSERT_TRUE(JsonTape::parse(arrays, nullptr).has_value());
    ASSERT_TRUE(JsonTape::parse(objects, nullptr).has_value());

    // Unknown members beside a case, inside a record, inside the relay command and inside
    // the command's case object are ignored; where the nesting stands for a value, it is refused.
    EXPECT_TRUE(decodeSyncMessage(R"({"x":)" + arrays + R"(,"unpair":{}})").has_value());
    EXPECT_TRUE(decodeSyncMessage(R"({"unpair":{"x":)" + objects + "}}").has_value());
    EXPECT_TRUE(decodeSyncMessage(R"({"playFire":{"_0":{"id":1,"x":)" + arrays + R"(,"atPrimaryNs":2,"atWallNs":3}}})")
                    .has_value());
    // The unknown member comes before the case name, so the command reader has to step over the
    // whole nest to find play.
    EXPECT_TRUE(decodeSyncMessage(R"({"relay":{"_0":{"cmd":{"x":)" + objects + R"(,"play":{"y":)" + arrays + "}}}}}")
                    .has_value());
    // Here the nest stands where loadName needs its text, so it cannot be ignored and the message
    // is refused.
    EXPECT_FALSE(decodeSyncMessage(R"({"relay":{"_0":{"cmd":{"loadName":{"_0":)" + arrays + "}}}}}").has_value());
    EXPECT_FALSE(decodeSyncMessage(R"({"relay":{"_0":{"cmd":)" + arrays + "}}}").has_value());
    EXPECT_FALSE(decodeSyncMessage(R"({"pairConfirm":{"_0":{"confirmMACHex":)" + objects + "}}}").has_value());
    // Valid JSON, as parsed above, but a message must be an object.
    EXPECT_FALSE(decodeSyncMessage(arrays).has_value());
    // Unclosed, it fails at the end of the text, not at a depth.
    EXPECT_FALSE(JsonTape::parse(QByteArray("[").repeated(kDepth), nullptr).has_value());
}

}  // namespace
}  // namespace orvelo
