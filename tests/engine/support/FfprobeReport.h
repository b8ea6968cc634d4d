#pragma once

// What the ffprobe tool says about a file, as the flat "key=value" lines of
// `ffprobe -of flat`: e.g. value("streams.stream.0.width") -> "320".

#include <map>
#include <optional>
#include <string>

namespace orvelo::engine::test {

class FfprobeReport {
public:
    explicit FfprobeReport(const std::string& path);

    std::optional<std::string> value(const std::string& key) const;
    // Index of the first stream of a codec type ("video", "audio", "data"); -1 when none.
    int firstStream(const std::string& codecType) const;
    std::optional<std::string> streamValue(int stream, const std::string& field) const;
    // A rational such as "30000/1001" as a number; 0 when absent or invalid.
    double streamRational(int stream, const std::string& field) const;
    long long streamInteger(int stream, const std::string& field) const;

private:
    std::map<std::string, std::string> values_;
};

}  // namespace orvelo::engine::test
