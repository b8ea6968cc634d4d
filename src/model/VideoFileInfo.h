#pragma once

// A clip's metadata as the application holds it, and the hooks through which rows read it
// from a file. The application installs the engine's probe and still check at start-up;
// without a probe (tests that install none) nothing is read, and every still passes.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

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

// A still image read by its header alone, without decoding a pixel: the judgement a cue
// makes of it.
struct StillImageHeader {
    int width = 0;  // 0 when the header gives no size
    int height = 0;
    QString problem;  // why it cannot be shown; empty when it can
};
// Reads on the calling thread, within the engine's read deadline.
using StillImageCheck = std::function<StillImageHeader(const QString& path)>;
void setStillImageCheck(StillImageCheck check);
// Nothing when no check is installed.
std::optional<StillImageHeader> checkStillImage(const QString& path);

}  // namespace orvelo
