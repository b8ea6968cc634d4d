#pragma once

// A clip's metadata as the application holds it, and the hook through which rows read it
// from a file. The application installs the engine's probe at start-up; without a probe
// (tests that install none) nothing is read.

#include <QString>

#include <cstdint>
#include <functional>

namespace orvelo {

struct VideoFileInfo {
    QString filename;
    QString format;
    QString containerFormat;
    QString pixelFormat;
    int width = 0;
    int height = 0;
    double duration = 0.0;  // seconds
    double frameRate = 0.0;
    std::int64_t totalFrames = 0;
    bool hasAudio = false;
    int audioChannels = 0;
    double audioSampleRate = 0.0;
    // Renewed by every probe, so two readings of one file can be told apart.
    QString fileInfoVersion;
    std::int64_t startFrame = 0;  // the first frame's source timecode as a frame count
    bool dropFrame = false;
    bool hasAlpha = false;
    // Why the file cannot be played, as its probe found it; empty when it can. Belongs to
    // this reading of the file, so it goes with it: never saved, found again by a new probe.
    QString problem;

    friend bool operator==(const VideoFileInfo&, const VideoFileInfo&) = default;
};

// Reads a media file's metadata on the calling thread; unreadable fields stay zero or empty,
// and `problem` says why a file cannot be played.
using MetadataProbe = std::function<VideoFileInfo(const QString& path)>;

// The probe rows use when they are built from a file without metadata. Installed once
// at start-up, before rows are built on other threads.
void setMetadataProbe(MetadataProbe probe);
VideoFileInfo probeMetadata(const QString& path);

}  // namespace orvelo
