#include "log/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace orvelo::log {

struct Recorder::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<Recorder*>& recorders() {
    static std::vector<Recorder*> list;
    return list;
}

}  // namespace

void deliver(const std::string& text) {
    std::lock_guard lock(sinkMutex());
    std::string withNewline = text;
    withNewline.push_back('\n');
    std::fwrite(withNewline.data(), 1, withNewline.size(), stderr);
    for (Recorder* recorder : recorders()) recorder->append(text);
}

void line(std::string_view tag, std::string_view message) {
    std::string text;
    text.reserve(tag.size() + message.size() + 3);
    text.append("[").append(tag).append("] ").append(message);
    deliver(text);
}

void untagged(std::string_view text) { deliver(std::string(text)); }

std::string format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text(length > 0 ? std::size_t(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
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

void Recorder::append(const std::string& text) {
    std::lock_guard lock(state_->mutex);
    state_->lines.push_back(text);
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
