#include "log/Log.h"

#include <locale.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <optional>

namespace orvelo::log {

// Writes one whole line and hands it to every recorder.
void deliver(std::string_view text);

struct Recorder::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

namespace {

constexpr const char* kLevelVariable = "ORVELO_LOG_LEVEL";
constexpr const char* kLevelNames[] = {"error", "warning", "info", "debug"};
// A line this long, newline included, is composed on the stack.
constexpr std::size_t kStackLineBytes = 1024;
// diagnosticf's message, its terminating zero included.
constexpr std::size_t kStackMessageBytes = 512;

// The least severe level written; kNotRead until ORVELO_LOG_LEVEL has been read.
constexpr int kNotRead = -1;
std::atomic<int> gLeastSevereWritten{kNotRead};

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<Recorder*>& recorders() {
    static std::vector<Recorder*> list;
    return list;
}

bool sameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<Level> levelNamed(std::string_view name) {
    for (int level = 0; level < int(std::size(kLevelNames)); ++level)
        if (sameLetters(name, kLevelNames[level])) return Level(level);
    return std::nullopt;
}

bool written(Level level) {
    int least = gLeastSevereWritten.load(std::memory_order_relaxed);
    if (least == kNotRead) {
        static std::once_flag once;
        std::call_once(once, readLevelFromEnvironment);
        least = gLeastSevereWritten.load(std::memory_order_relaxed);
    }
    return int(level) <= least;
}

// A byte that ends the line or drives a terminal: C0, DEL, and the lead of a C1 control.
bool breaksLine(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (byte == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80)
            return true;
    }
    return false;
}

// The rare line that text from outside reached unquoted: escaped and cut whole, on the heap.
void writeGuarded(std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (std::string_view part : parts) joined += part;
    std::string text = outsideText(joined, kLongestLineBytes);
    text += '\n';
    deliver(text);
}

// The parts and a newline go out in one write, composed on the stack when they fit so that a
// short line costs no heap.
void writeLine(std::initializer_list<std::string_view> parts) {
    std::size_t size = 1;
    bool guarded = false;
    for (std::string_view part : parts) {
        size += part.size();
        guarded = guarded || breaksLine(part);
    }
    if (guarded || size > kLongestLineBytes + 1) {
        writeGuarded(parts);
        return;
    }
    char onStack[kStackLineBytes];
    std::string onHeap;
    char* text = onStack;
    if (size > sizeof onStack) {
        onHeap.resize(size);
        text = onHeap.data();
    }
    char* end = text;
    for (std::string_view part : parts) end = std::copy(part.begin(), part.end(), end);
    *end = '\n';
    deliver(std::string_view(text, size));
}

void writeTagged(std::string_view tag, std::string_view message) { writeLine({"[", tag, "] ", message}); }

// Lines read the same whatever locale the desktop gives the process: "1.23 ms", never
// "1,23 ms". The C locale is the C library's own object, so taking it allocates nothing.
int formatInCLocale(char* buffer, std::size_t size, const char* format, va_list arguments) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t previous = uselocale(cLocale);
    const int length = std::vsnprintf(buffer, size, format, arguments);
    uselocale(previous);
    return length;
}

void writeAt(Level level, std::string_view tag, std::string_view message) {
    if (written(level)) writeTagged(tag, message);
}

}  // namespace

// `text` ends in its newline, which recorders do not keep.
void deliver(std::string_view text) {
    std::lock_guard lock(sinkMutex());
    std::fwrite(text.data(), 1, text.size(), stderr);
    text.remove_suffix(1);
    for (Recorder* recorder : recorders()) recorder->append(text);
}

void readLevelFromEnvironment() {
    const char* value = std::getenv(kLevelVariable);
    const std::string_view name = value != nullptr ? value : "";
    const std::optional<Level> named = name.empty() ? Level::info : levelNamed(name);
    gLeastSevereWritten.store(int(named.value_or(Level::info)), std::memory_order_relaxed);
    if (!named)
        warning("LOG", format("%s=\"%s\" is not a level (error, warning, info or debug): writing info and above",
                              kLevelVariable, value));
}

void line(std::string_view tag, std::string_view message) { writeAt(Level::info, tag, message); }

void error(std::string_view tag, std::string_view message) { writeAt(Level::error, tag, message); }

void warning(std::string_view tag, std::string_view message) { writeAt(Level::warning, tag, message); }

void diagnostic(std::string_view tag, std::string_view message) { writeAt(Level::debug, tag, message); }

void diagnostic(SwitchedOn, std::string_view tag, std::string_view message) { writeTagged(tag, message); }

void diagnosticf(SwitchedOn, std::string_view tag, const char* format, ...) {
    char message[kStackMessageBytes];
    va_list arguments;
    va_start(arguments, format);
    const int length = formatInCLocale(message, sizeof message, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    writeTagged(tag, std::string_view(message, std::min(std::size_t(length), sizeof message - 1)));
}

void untagged(std::string_view text, Level level) {
    if (written(level)) writeLine({text});
}

std::string format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = formatInCLocale(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text(length > 0 ? std::size_t(length) : 0, '\0');
    if (length > 0) formatInCLocale(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}

Recorder::Recorder() : state_(std::make_unique<State>()) {
    std::lock_guard lock(sinkMutex());
    recorders().push_back(this);
}

Recorder::~Recorder() {
    {
        std::lock_guard lock(sinkMutex());
        auto& list = recorders();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Recorder::append(std::string_view text) {
    std::lock_guard lock(state_->mutex);
    state_->lines.emplace_back(text);
}

std::vector<std::string> Recorder::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

std::vector<std::string> Recorder::linesTagged(std::string_view tag) const {
    std::vector<std::string> tagged;
    for (const std::string& text : lines()) {
        if (text.size() > tag.size() && std::string_view(text).substr(0, tag.size()) == tag && text[tag.size()] == ' ')
            tagged.push_back(text);
    }
    return tagged;
}

bool Recorder::contains(std::string_view text) const {
    const auto all = lines();
    return std::find(all.begin(), all.end(), text) != all.end();
}

void Recorder::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace orvelo::log
