/*
 * Checks how text from outside the program is made fit for a log line: control characters, invalid
 * UTF-8 and direction marks become visible escapes, and long text is cut with a note of its size.
 * The first test calls outsideText directly, the second sends raw text through the line writer,
 * which applies the same treatment as a last guard.
 */
#include "log/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace orvelo::log {
namespace {

TEST(OutsideText, IsCutAfterWholeCharactersAndEscapedSoThatItCannotBreakItsLine) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t longest;
        std::string logged;
    };
    const std::string oneAndAHalfScreens(300, 'a');
    // The limit counts bytes after escaping, without the closing note, which gives the size before
    // escaping. "abcdef\n" has 7 bytes but needs 8 once escaped, so a limit of 7 drops the whole
    // escape. "abcdefg€" has 7 + 3 = 10 bytes, so a limit of 8 drops the whole €.
    const Case cases[] = {
        {"empty", "", kOutsideTextBytes, ""},
        {"plain", "Intro take 2.mov", kOutsideTextBytes, "Intro take 2.mov"},
        {"UTF-8 kept whole", "Café – ☕ 🎬", kOutsideTextBytes, "Café – ☕ 🎬"},
        {"a forged line and a terminal colour", "x\n[SETTINGS] forged\x1b[31m\r\t", kOutsideTextBytes,
         "x\\n[SETTINGS] forged\\x1B[31m\\r\\t"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), kOutsideTextBytes, "a\\x00b\\x7F"},
        {"a backslash cannot pass for an escape", "C:\\new", kOutsideTextBytes, "C:\\\\new"},
        {"a C1 control (CSI)",
         "a\xc2\x9b"
         "31m",
         kOutsideTextBytes, "a\\u{9B}31m"},
        {"line separator and a direction override", "a\u2028b\u202Ec", kOutsideTextBytes, "a\\u{2028}b\\u{202E}c"},
        {"bytes that are not UTF-8", "a\xff\xc3(\xed\xa0\x80", kOutsideTextBytes, "a\\xFF\\xC3(\\xED\\xA0\\x80"},
        {"a truncated character at the end", "ab\xe2\x82", kOutsideTextBytes, "ab\\xE2\\x82"},
        {"over-long", oneAndAHalfScreens, kOutsideTextBytes, std::string(256, 'a') + "…[300 bytes]"},
        {"exactly the longest", std::string(8, 'a'), 8, std::string(8, 'a')},
        {"never cut inside a character", "abcdefg€", 8, "abcdefg…[10 bytes]"},
        {"never cut inside an escape", "abcdef\n", 7, "abcdef…[7 bytes]"},
    };
    for (const Case& c : cases) EXPECT_EQ(outsideText(c.text, c.longest), c.logged) << c.what;
}

TEST(OutsideText, AGuardInTheLineWriterEscapesAndCutsWhatReachedItUnquoted) {
    Recorder recorder;
    line("OSC-RX", "name \"x\n[SETTINGS] forged\x1b[31m\"");
    untagged(std::string(3 * kLongestLineBytes, 'y'));
    const std::vector<std::string> lines = recorder.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[OSC-RX] name \"x\\n[SETTINGS] forged\\x1B[31m\"");
    // The note counts the full text: three times the limit is 24576 bytes, of which the first 8192
    // are kept.
    EXPECT_EQ(lines[1], std::string(kLongestLineBytes, 'y') + "…[24576 bytes]");
}

}  // namespace
}  // namespace orvelo::log
