#pragma once

// The one logging helper: every area writes "[TAG] message" lines to standard error.
// Plain C++ so that the engine, which never sees Qt, logs through it too.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvelo::log {

// Writes "[tag] message" as one line.
void line(std::string_view tag, std::string_view message);

// Writes a line as it stands, for the few messages the system writes without a tag.
void untagged(std::string_view text);

// printf-style text for log lines, whose texts are fixed formats; checked by the compiler.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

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
    friend void deliver(const std::string& text);
    void append(const std::string& text);
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace orvelo::log
