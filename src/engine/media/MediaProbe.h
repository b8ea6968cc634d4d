#pragma once

// Describes media files as `VideoFileInfo`: the static probe that opens a file on
// its own, the probe of a clip the player has already opened, and the small probes
// that audio and loading reuse.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/media/VideoFileInfo.h"

struct AVStream;
struct AVCodecParameters;

namespace orvelo::engine {

class MediaSource;

// The static probe behind `extract_file_metadata`: opens the file by itself and never
// fails; on error the record holds what was filled so far. `problem`, when given, says
// why the file cannot be played, for the operator; it is left empty when it can.
VideoFileInfo extractFileMetadata(const std::string& path, std::string* problem = nullptr);

// Fills `info` (cleared first) for a clip the player has opened: its source, first
// video track and audio tracks. Without a video track the record stays empty.
void extractLoadedFileInfo(VideoFileInfo& info, const std::string& path, const MediaSource* source,
                           const AVStream* videoTrack, const std::vector<AVStream*>& audioTracks);

struct AudioFileProbe {
    double duration = 0.0;
    int32_t channels = 0;
    int32_t sampleRate = 0;
};

// Duration, channels and rate of the first audio track; nullopt when there is none.
std::optional<AudioFileProbe> probeAudioFile(const std::string& path);

// 0 without a track; otherwise the track's channels clamped to 1..16, 2 when unknown.
int32_t detectSourceChannelCount(const AVStream* audioTrack);

// The path's last component, after its last slash or backslash: the file's name.
std::string fileNameOfPath(const std::string& path);
// The file's name between curly quotes, as the texts an operator reads name a file.
std::string quotedFileName(const std::string& path);

// The text after the last "." of the whole path, lower-cased; empty without one.
std::string lowercaseExt(const std::string& path);
bool isAudioFilePath(const std::string& path);
// Still images and live page keys (".orveloweb") are played as synthetic clips.
bool isStillImagePath(const std::string& path);
bool isLiveSynthKey(const std::string& path);

// "MOV", "MP4", … for known extensions, any other extension upper-cased.
std::string containerFormatForExtension(const std::string& extension);

// The four characters of a codec tag in reading order; "—" when one is unprintable.
std::string fourCharacterText(uint32_t readingOrderCode);

// Evidence about alpha that a video track carries.
struct AlphaEvidence {
    std::optional<bool> containsAlpha;  // stated by the stream itself (its pixel layout)
    uint32_t codecTag = 0;              // in reading order, e.g. 'ap4h'
    int depth = 0;                      // the sample description's bit depth
};
bool formatDescHasAlpha(const AlphaEvidence* evidence);
bool formatDescHasAlpha(const AVCodecParameters* parameters);

// Colour label of a video track. The loaded-clip probe also looks at the transfer
// function when the primaries are missing, and logs what it found.
enum class ColourProbe { Static, LoadedClip };
std::string colourLabel(const AVCodecParameters* parameters, ColourProbe probe);

// Rate, duration and frame count of a video track from what it reports: a rate that
// is not above 0 becomes 25; the track's duration when it is above 0, else the
// file's; a duration that is not finite or is negative becomes 0.
struct VideoTiming {
    double frameRate = 0.0;
    double duration = 0.0;
    int64_t totalFrames = 0;
    bool rateDefaulted = false;
    bool durationClamped = false;
};
VideoTiming videoTiming(double nominalRate, double trackDuration, double assetDuration);

// A fresh random UUID in upper-case text form.
std::string generateUUID();

// The codec's four-character code for the `format` field (reading order).
uint32_t videoCodecTag(const AVCodecParameters* parameters);

}  // namespace orvelo::engine
