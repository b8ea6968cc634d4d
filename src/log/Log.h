#pragma once

// The one logging helper: every area writes "[TAG] message" lines to standard error.
// Plain C++ so that the engine, which never sees Qt, logs through it too.
//
// Each line has a level. The environment variable ORVELO_LOG_LEVEL (error, warning, info or
// debug; info when unset) names the least severe level written, read as the first line goes
// out. The level never shows in the text: operators and tests read the lines as they stand.
// Formatted numbers follow the C locale whatever the process's locale ("1.23", never "1,23").

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvelo::log {

// Most severe first.
enum class Level { error, warning, info, debug };

// Writes "[tag] message" as one line, at info level. A line never carries a raw control
// character and never exceeds kLongestLineBytes: one that would is written escaped and cut as
// outside text is, a last guard for text that reached it unquoted.
inline constexpr std::size_t kLongestLineBytes = 8192;
void line(std::string_view tag, std::string_view message);

// What was asked for did not happen.
void error(std::string_view tag, std::string_view message);

// Degraded, but carrying on.
void warning(std::string_view tag, std::string_view message);

// Debug level: detail for whoever chases a fault.
void diagnostic(std::string_view tag, std::string_view message);

// Passed by an area whose own diagnostic switch (an environment variable such as
// BRENNASCOPE_PACEDIAG) is on: its debug lines are written whatever ORVELO_LOG_LEVEL says,
// the switch being the operator's explicit ask. Callers pass it only while their switch is on.
struct SwitchedOn {};
inline constexpr SwitchedOn switchedOn{};

void diagnostic(SwitchedOn, std::string_view tag, std::string_view message);

// The same, formatted printf-style into a buffer on the stack, for real-time threads that
// must not build a text on the heap. A message longer than 511 bytes is cut.
void diagnosticf(SwitchedOn, std::string_view tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Writes a line as it stands, for the few messages the system writes without a tag.
void untagged(std::string_view text, Level level = Level::info);

// The most bytes of one piece of outside text that a line carries.
inline constexpr std::size_t kOutsideTextBytes = 256;

// Text that comes from outside the program (a datagram, the peer, a web address, a file or
// clip name, an HTTP head) as a line may carry it: cut after at most `longest` bytes of whole
// characters, marked "…[65000 bytes]" with the whole text's size, and escaped so that it can
// neither start a line of its own nor command a terminal: "\n", "\r", "\t", "\xNN" for the
// other controls and for bytes that are not UTF-8, "\u{NNNN}" for C1 controls, separators and
// direction marks, and "\\" for a backslash. Every call site that logs such text passes it
// through here.
std::string outsideText(std::string_view text, std::size_t longest = kOutsideTextBytes);

// printf-style text for log lines, whose texts are fixed formats; checked by the compiler.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads ORVELO_LOG_LEVEL again. An unknown value writes info and above, and says so in one
// warning line. The first line written reads it by itself; tests call this after changing it.
void readLevelFromEnvironment();

// Collects every line written while it lives, for tests that check exact log text.
// Lines still go to standard error. Safe to use while other threads log.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::vector<std::string> lines() const;
    // Lines whose text begins with the given bracketed tag, e.g. "[PLAYLIST-REORDER]".
    std::vector<std::string> linesTagged(std::string_view tag) const;
    bool contains(std::string_view text) const;
    void clear();

private:
    friend void deliver(std::string_view text);
    void append(std::string_view text);
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace orvelo::log
