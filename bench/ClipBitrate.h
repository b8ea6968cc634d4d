#pragma once

// A benchmark's clip named by its bitrate, so that its figures can be read against the
// files a show really plays.

#include <benchmark/benchmark.h>

#include <string>

namespace orvelo::bench {

// The file's size over its duration, in Mbit/s; 0 when FFmpeg cannot open it.
double clipMegabitsPerSecond(const std::string& path);

// Sets the counter `counter` to the clip's Mbit/s.
void reportClipBitrate(benchmark::State& state, const std::string& path, const std::string& counter = "Mbps");

}  // namespace orvelo::bench
