/*
 * Runs ffprobe once in the constructor and keeps its flat output as a map from key to text. The
 * lookups build keys into that map and convert the text on demand, so they never run the tool
 * again. If the pipe cannot be opened the map stays empty, and lookups give nullopt, -1 or 0.
 */
#include "FfprobeReport.h"

#include <cstdio>
#include <cstdlib>

namespace orvelo::engine::test {

namespace {

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
    // quote added and the string reopened: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

FfprobeReport::FfprobeReport(const std::string& path) {
    const std::string command = "ffprobe -v error -show_streams -show_format -of flat " + shellQuoted(path);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        // Only the outer pair of quotes is removed; escapes inside the value stay as ffprobe wrote
        // them.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        values_[line.substr(0, equals)] = value;
    }
    pclose(pipe);
}

std::optional<std::string> FfprobeReport::value(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

int FfprobeReport::firstStream(const std::string& codecType) const {
    // Streams are numbered from 0 without gaps, so the first missing index key ends the search.
    for (int stream = 0; value("streams.stream." + std::to_string(stream) + ".index"); ++stream)
        if (streamValue(stream, "codec_type") == codecType) return stream;
    return -1;
}

std::optional<std::string> FfprobeReport::streamValue(int stream, const std::string& field) const {
    return value("streams.stream." + std::to_string(stream) + "." + field);
}

double FfprobeReport::streamRational(int stream, const std::string& field) const {
    const auto text = streamValue(stream, field);
    if (!text) return 0;
    const auto slash = text->find('/');
    // 30000/1001 gives about 29.97. Without a slash, substr takes the whole text and the
    // denominator is 1.
    const double numerator = std::atof(text->substr(0, slash).c_str());
    const double denominator = slash == std::string::npos ? 1.0 : std::atof(text->substr(slash + 1).c_str());
    // An unknown rate written as 0/0 ends here as 0 instead of a division by zero.
    return denominator > 0 ? numerator / denominator : 0;
}

long long FfprobeReport::streamInteger(int stream, const std::string& field) const {
    const auto text = streamValue(stream, field);
    return text ? std::atoll(text->c_str()) : 0;
}

}  // namespace orvelo::engine::test
