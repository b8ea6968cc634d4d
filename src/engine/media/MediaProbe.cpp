/*
 * Turns a media file's stream headers into the VideoFileInfo that describes it.
 * extractFileMetadata() starts from a path, opens the file itself and also answers why it could
 * not be played; extractLoadedFileInfo() describes tracks that were opened before. Both pass
 * through the same helpers for timing, codec, alpha and audio, but differ in their log texts and
 * in how a missing colour description is labelled. No state is shared between calls apart from a
 * random generator per thread, and the functions that classify a path by its extension never open
 * it.
 */
#include "engine/media/MediaProbe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <random>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/bswap.h>
#include <libavutil/pixdesc.h>
}

#include "engine/base/FourCC.h"
#include "engine/media/MediaSource.h"
#include "engine/media/MovTimecodeReader.h"
#include "engine/media/PictureDecodeCheck.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr double kDefaultFrameRate = 25.0;
// Limits one track, not the file: three tracks of 16 channels still add up to 48.
constexpr int32_t kMaxChannelsPerTrack = 16;
constexpr int32_t kDefaultAudioSampleRate = 48000;

// The log lines of the two video-track probes differ only in their tag and wording.
struct VideoTrackTexts {
    const char* tag;
    // Used as a format string with one double, so it must hold exactly one floating-point
    // conversion.
    const char* rateApplied;
};
constexpr VideoTrackTexts kStaticTexts{"SYNC-METADATA", "Frame rate updated to: %.6f fps"};
constexpr VideoTrackTexts kLoadedTexts{"METADATA", "Frame rate set to: %.6f fps"};

std::string toUpper(std::string text) {
    // The unsigned char matters: toupper() is undefined for the negative values that bytes of a
    // UTF-8 name can have as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

std::string toLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A path that ends in a slash gives an empty name.
std::string lastPathComponent(const std::string& path) {
    const auto cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The extension of the last path component, as a file URL reports it.
std::string urlPathExtension(const std::string& path) {
    // Cutting to the last component first keeps a dot in a folder name out: "/a.b/clip" has no
    // extension. A leading dot does not count either, so ".mov" gives an empty text.
    const std::string name = lastPathComponent(path);
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

// Prefers the average rate to FFmpeg's guessed base rate. Denominators are tested because av_q2d()
// divides by them; 0 means unknown, which videoTiming() replaces.
double nominalFrameRate(const AVStream* track) {
    if (track->avg_frame_rate.num > 0 && track->avg_frame_rate.den > 0) return av_q2d(track->avg_frame_rate);
    if (track->r_frame_rate.num > 0 && track->r_frame_rate.den > 0) return av_q2d(track->r_frame_rate);
    return 0.0;
}

// Raster, rate, duration and frame count of the first video track.
void describeVideoTrack(VideoFileInfo& info, const AVStream* track, double assetDuration,
                        const VideoTrackTexts& texts) {
    info.width = track->codecpar->width;
    info.height = track->codecpar->height;
    const double nominalRate = nominalFrameRate(track);
    // The track's own duration is used when it has one, the whole file's otherwise.
    const VideoTiming timing = videoTiming(nominalRate, streamDurationSeconds(track), assetDuration);
    if (timing.rateDefaulted)
        log::warning(texts.tag,
                     log::format("WARNING: Invalid frame rate from track: %.6f, using default 25.0", nominalRate));
    log::line(texts.tag, log::format(texts.rateApplied, timing.frameRate));
    if (timing.durationClamped) log::line(texts.tag, "WARNING: non-finite duration \u2014 clamping to 0");
    info.frameRate = timing.frameRate;
    info.duration = timing.duration;
    info.totalFrames = timing.totalFrames;
}

// Primaries without a label here go by FFmpeg's name for them, cut to 255 characters, or by an
// empty text when FFmpeg has none.
std::string primariesLabel(AVColorPrimaries primaries) {
    switch (primaries) {
    case AVCOL_PRI_BT709: return "Rec. 709";
    case AVCOL_PRI_BT2020: return "Rec. 2020";
    case AVCOL_PRI_SMPTE432: return "Display P3";
    case AVCOL_PRI_SMPTE431: return "DCI-P3";
    default: {
        const char* name = av_color_primaries_name(primaries);
        return name ? std::string(name).substr(0, 255) : std::string();
    }
    }
}

// The unspecified and reserved values say nothing about the colour, so they count as absent.
bool primariesPresent(AVColorPrimaries primaries) {
    return primaries != AVCOL_PRI_UNSPECIFIED && primaries != AVCOL_PRI_RESERVED && primaries != AVCOL_PRI_RESERVED0;
}

// Channels are summed over all tracks, so one stereo and two mono tracks give 4. The sample rate
// comes from the first track alone, and the record's existing value stays when that track states
// none.
void describeAudioTracks(VideoFileInfo& info, const std::vector<AVStream*>& tracks) {
    info.hasAudio = !tracks.empty();
    if (tracks.empty()) return;
    int32_t channels = 0;
    for (const AVStream* track : tracks) channels += detectSourceChannelCount(track);
    info.audioChannels = channels;
    if (tracks.front()->codecpar->sample_rate > 0) info.audioSampleRate = tracks.front()->codecpar->sample_rate;
}

// "01:00:00;00" is drop frame, "01:00:00:00" is not, and a track without the entry counts as
// non-drop.
bool timecodeIsDropFrame(const AVStream* timecodeTrack) {
    const AVDictionaryEntry* entry = av_dict_get(timecodeTrack->metadata, "timecode", nullptr, 0);
    if (!entry) return false;
    // FFmpeg writes a drop-frame start timecode with ';' (or '.') before the frames.
    const std::string text = entry->value;
    return text.find_first_of(";.") != std::string::npos;
}

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

// The texts an operator reads for a file that opens but cannot be played.
std::string noVideoTrackProblem(const std::string& path) {
    return quotedFileName(path) + " has no video track to play; it may be damaged, or hold something other than video.";
}

// A video track the engine could not decode: no known codec, or pictures its decoder refuses.
std::string undecodableVideoProblem(const std::string& path, const AVStream& track) {
    const AVCodecParameters* parameters = track.codecpar;
    // Tested first because a codec without any decoder needs no trial; only the rest is passed to
    // the check on the pictures themselves, whose empty answer means playable.
    if (parameters->codec_id == AV_CODEC_ID_NONE || !avcodec_find_decoder(parameters->codec_id))
        return quotedFileName(path) + "\u2019s video is in a format ORVELO cannot decode. Transcode it, or replace it.";
    return undecodablePicturesReason(path, track);
}

// Answers why the file cannot be played; empty when it can.
std::string describeAudioOnlyFile(VideoFileInfo& info, const std::string& path) {
    // The extension decides: a file with sound but no video is refused unless its name marks it as
    // audio.
    if (!isAudioFilePath(path)) {
        log::error("METADATA", log::format("ERROR: No video tracks found in: %s", path.c_str()));
        return noVideoTrackProblem(path);
    }
    // Opens the file a second time, on its own source.
    const auto probe = probeAudioFile(path);
    if (!probe) return quotedFileName(path) + " has no sound track to play; it may be damaged or incomplete.";
    const std::string extension = toUpper(lowercaseExt(path));
    info.format = "Audio " + extension;
    info.containerFormat = extension;
    info.duration = probe->duration;
    info.hasAudio = true;
    info.audioChannels = probe->channels;
    info.audioSampleRate = probe->sampleRate;
    log::line("METADATA",
              log::format("audio file: %.2fs, %d ch @ %d Hz", probe->duration, probe->channels, probe->sampleRate));
    return {};
}

}  // namespace

// Settles rate, duration and frame count together, so that the count always matches the two values
// reported beside it. With no track duration, a file duration of 10 seconds and 30000/1001 fps,
// the count is 299.7 rounded to 300.
VideoTiming videoTiming(double nominalRate, double trackDuration, double assetDuration) {
    VideoTiming timing;
    // Written as a negation so that NaN, which fails every comparison, gets the default along with
    // 0 and negative rates.
    timing.rateDefaulted = !(nominalRate > 0.0);
    timing.frameRate = timing.rateDefaulted ? kDefaultFrameRate : nominalRate;
    // An unusable track duration is not a fault in itself; only the value chosen here can set the
    // clamped flag.
    double duration = std::isfinite(trackDuration) && trackDuration > 0.0 ? trackDuration : assetDuration;
    timing.durationClamped = !std::isfinite(duration) || duration < 0.0;
    // -0 passes as a plain 0.
    timing.duration = timing.durationClamped || duration == 0.0 ? 0.0 : duration;
    // Rounded, not cut off, because the product may fall just short of a whole number and would
    // then lose the last frame.
    timing.totalFrames = std::llround(timing.duration * timing.frameRate);
    return timing;
}

// Looks at the whole path, unlike urlPathExtension(): ".mov" gives "mov", and "/a.b/clip" gives
// "b/clip", which matches none of the extensions tested below.
std::string lowercaseExt(const std::string& path) {
    const auto dot = path.find_last_of('.');
    return dot == std::string::npos ? std::string() : toLower(path.substr(dot + 1));
}

// Judged by name alone, without regard to upper or lower case.
bool isAudioFilePath(const std::string& path) {
    static const std::array<const char*, 8> kAudioExtensions{"wav", "aif", "aiff", "mp3", "m4a", "aac", "caf", "flac"};
    const std::string extension = lowercaseExt(path);
    return std::any_of(kAudioExtensions.begin(), kAudioExtensions.end(), [&](const char* e) { return extension == e; });
}

bool isStillImagePath(const std::string& path) {
    static const std::array<const char*, 12> kStillExtensions{"jpg",  "jpeg", "png", "tif", "tiff", "heic",
                                                              "heif", "webp", "bmp", "gif", "jp2",  "psd"};
    const std::string extension = lowercaseExt(path);
    return std::any_of(kStillExtensions.begin(), kStillExtensions.end(), [&](const char* e) { return extension == e; });
}

bool isLiveSynthKey(const std::string& path) { return lowercaseExt(path) == "orveloweb"; }

std::string containerFormatForExtension(const std::string& extension) { return toUpper(extension); }

// Reads from the highest byte down: 0x61766331 gives "avc1". One byte outside printable ASCII
// turns the whole text into a dash, which extractLoadedFileInfo() compares against for its log
// line.
std::string fourCharacterText(uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = uint8_t(code >> shift);
        if (byte < 0x20 || byte > 0x7E) return "\u2014";
        text.push_back(char(byte));
    }
    return text;
}

uint32_t videoCodecTag(const AVCodecParameters* parameters) {
    uint32_t tag = parameters->codec_tag;
    // Containers without a QuickTime sample description (Matroska, …) name the codec
    // by id only: use the tag a QuickTime movie would give it.
    if (tag == 0) {
        const AVCodecTag* const tables[] = {avformat_get_mov_video_tags(), nullptr};
        // Gives 0 when QuickTime has no tag for the codec; fourCharacterText() then shows the
        // dash.
        tag = av_codec_get_tag(tables, parameters->codec_id);
    }
    // FFmpeg keeps a tag's first character in the lowest byte, while fourCharacterText() expects
    // it in the highest.
    return av_bswap32(tag);
}

// A direct statement about alpha wins, even when it says no. Only without one do the codec tag and
// depth decide.
bool formatDescHasAlpha(const AlphaEvidence* evidence) {
    if (!evidence) return false;
    if (evidence->containsAlpha) return *evidence->containsAlpha;
    // ProRes 4444 ('ap4h') and 4444 XQ ('ap4x') differ in one bit.
    constexpr uint32_t kProRes4444 = fourCC("ap4h");
    // 'h' is 0x68 and 'x' is 0x78, so this is 0x10. Masking it out of both sides lets one
    // comparison match the two tags.
    constexpr uint32_t kXqBit = 'h' ^ 'x';
    // The tag alone is not enough, as these codecs also carry pictures without alpha; a depth of
    // 32 marks the fourth channel, where 24 would not.
    return (evidence->codecTag & ~kXqBit) == (kProRes4444 & ~kXqBit) && evidence->depth == 32;
}

// Gathers the evidence from the stream. An unknown pixel layout leaves the direct statement empty,
// so the tag decides; the tag is the container's own, without the substitute videoCodecTag() looks
// up.
bool formatDescHasAlpha(const AVCodecParameters* parameters) {
    if (!parameters) return false;
    AlphaEvidence evidence;
    // Once the stream's pixel layout is known it states the alpha outright.
    if (parameters->format != AV_PIX_FMT_NONE) {
        if (const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(AVPixelFormat(parameters->format)))
            evidence.containsAlpha = (layout->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
    }
    evidence.codecTag = av_bswap32(parameters->codec_tag);
    evidence.depth = parameters->bits_per_coded_sample;
    return formatDescHasAlpha(&evidence);
}

// The transfer curve is consulted only for a loaded clip whose primaries are absent. An HLG clip
// without primaries is thus "Rec. 709" to the static probe and "HLG (Rec. 2100)" once loaded.
std::string colourLabel(const AVCodecParameters* parameters, ColourProbe probe) {
    if (!parameters) return "Rec. 709";
    const AVColorPrimaries primaries = parameters->color_primaries;
    if (primariesPresent(primaries)) {
        const std::string label = primariesLabel(primaries);
        if (probe == ColourProbe::LoadedClip) {
            const char* name = av_color_primaries_name(primaries);
            log::line("METADATA", log::format("Color primaries: %s", name ? name : label.c_str()));
        }
        return label;
    }
    if (probe == ColourProbe::Static) return "Rec. 709";
    log::line("METADATA", "No color primaries found in extensions");
    switch (parameters->color_trc) {
    case AVCOL_TRC_ARIB_STD_B67: return "HLG (Rec. 2100)";
    case AVCOL_TRC_SMPTE2084: return "PQ (HDR10/Dolby Vision)";
    default: return "Rec. 709";
    }
}

// Each thread seeds and keeps its own generator, so no lock is needed.
std::string generateUUID() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::array<uint8_t, 16> bytes{};
    // Two 64-bit draws fill the 16 bytes, lowest byte first.
    for (size_t i = 0; i < bytes.size(); i += 8) {
        const uint64_t random = generator();
        for (size_t j = 0; j < 8; ++j) bytes[i + j] = uint8_t(random >> (8 * j));
    }
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text += log::format("%02X", bytes[i]);
    }
    return text;
}

// A missing track has 0 channels, but a track that does not state its count is taken as stereo.
// Larger layouts are cut to 16.
int32_t detectSourceChannelCount(const AVStream* audioTrack) {
    if (!audioTrack) return 0;
    const int channels = audioTrack->codecpar->ch_layout.nb_channels;
    if (channels <= 0) return 2;
    return std::clamp<int32_t>(channels, 1, kMaxChannelsPerTrack);
}

// Gives nullopt when the file does not open or has no audio track; the open's error text is
// dropped, so callers word their own.
std::optional<AudioFileProbe> probeAudioFile(const std::string& path) {
    std::string error;
    const auto source = MediaSource::open(path, error);
    if (!source) return std::nullopt;
    const auto tracks = source->audioTracks();
    if (tracks.empty()) return std::nullopt;
    const AVStream* track = tracks.front();
    AudioFileProbe probe;
    probe.sampleRate = track->codecpar->sample_rate >= 1 ? track->codecpar->sample_rate : kDefaultAudioSampleRate;
    const double duration = source->durationSeconds();
    // A duration that is not finite becomes 0 and does not make the probe fail.
    probe.duration = std::isfinite(duration) ? duration : 0.0;
    probe.channels = detectSourceChannelCount(track);
    return probe;
}

// Returns whatever could be read even when the file cannot be played. The caller must look at
// `problem`, not at the record, to learn whether it can.
VideoFileInfo extractFileMetadata(const std::string& path, std::string* problem) {
    VideoFileInfo info;
    std::string found;
    // Each return goes through here, so `problem` is overwritten on success too, with an empty
    // text, and a reason is logged once.
    const auto report = [&]() -> VideoFileInfo {
        if (!found.empty()) log::error("METADATA", "Cannot play: " + found);
        if (problem) *problem = found;
        return info;
    };
    // FFmpeg takes the path as a C string, so an embedded NUL would open whatever name stands
    // before it.
    if (path.empty() || path.find('\0') != std::string::npos) {
        log::error("METADATA", log::format("ERROR: Invalid file path: %s", path.c_str()));
        found = "No file was given to read.";
        return report();
    }
    const auto source = MediaSource::open(path, found);
    if (!source) {
        log::error("METADATA", log::format("ERROR: Failed to create AVAsset for: %s", path.c_str()));
        return report();
    }
    info.fileInfoVersion = generateUUID();
    log::line("STATIC-METADATA", log::format("Generated new fileInfoVersion: %s", info.fileInfoVersion.c_str()));
    info.filename = lastPathComponent(path);

    const auto videoTracks = source->videoTracks();
    if (videoTracks.empty()) {
        found = describeAudioOnlyFile(info, path);
        return report();
    }
    const AVStream* video = videoTracks.front();
    // A reason found here does not end the extraction: size, rate and codec are still filled in
    // for a clip that cannot be decoded.
    found = undecodableVideoProblem(path, *video);
    describeVideoTrack(info, video, source->durationSeconds(), kStaticTexts);
    info.format = fourCharacterText(videoCodecTag(video->codecpar));
    info.hasAlpha = formatDescHasAlpha(video->codecpar);
    info.pixelFormat = colourLabel(video->codecpar, ColourProbe::Static);
    info.containerFormat = containerFormatForExtension(urlPathExtension(path));
    describeAudioTracks(info, source->audioTracks());

    const auto timecodeTracks = source->timecodeTracks();
    // Without a timecode track both values keep the record's defaults.
    if (!timecodeTracks.empty()) {
        info.dropFrame = timecodeIsDropFrame(timecodeTracks.front());
        info.startFrame = readMovTimecodeStartFrame(path);
        log::line("METADATA-TC", log::format("startFrame=%lld dropFrame=%s", static_cast<long long>(info.startFrame),
                                             yesNo(info.dropFrame)));
    }
    log::line(
        "METADATA",
        log::format(
            "Extracted for %s: codec=%s, container=%s, colorSpace=%s, %dx%d@%.2ffps, startFrame=%lld dropFrame=%s",
            info.filename.c_str(), info.format.c_str(), info.containerFormat.c_str(), info.pixelFormat.c_str(),
            info.width, info.height, info.frameRate, static_cast<long long>(info.startFrame), yesNo(info.dropFrame)));
    return report();
}

// Clears the record first, so nothing of an earlier clip remains; without a video track it stays
// in that cleared state.
void extractLoadedFileInfo(VideoFileInfo& info, const std::string& path, const MediaSource* source,
                           const AVStream* videoTrack, const std::vector<AVStream*>& audioTracks) {
    info = VideoFileInfo{};
    if (!videoTrack) return;
    info.fileInfoVersion = generateUUID();
    log::line("METADATA", log::format("Generated new fileInfoVersion: %s", info.fileInfoVersion.c_str()));

    // Without a source the file's duration is NaN. If the track has no duration of its own either,
    // videoTiming() clamps to 0 and the warning is logged.
    describeVideoTrack(info, videoTrack, source ? source->durationSeconds() : std::nan(""), kLoadedTexts);
    const uint32_t tag = videoCodecTag(videoTrack->codecpar);
    info.format = fourCharacterText(tag);
    info.hasAlpha = formatDescHasAlpha(videoTrack->codecpar);
    log::line("METADATA",
              log::format("Video codec: %s%s", info.format == "\u2014" ? "(non-printable FourCC)" : info.format.c_str(),
                          info.hasAlpha ? " (has alpha)" : ""));

    if (source) {
        const std::string extension = urlPathExtension(source->path());
        log::line("METADATA", log::format("Path extension: %s", extension.c_str()));
        info.containerFormat = containerFormatForExtension(extension);
        log::line("METADATA", log::format("Container format: %s", info.containerFormat.c_str()));
    } else {
        info.containerFormat = "Unknown";
    }
    info.pixelFormat = colourLabel(videoTrack->codecpar, ColourProbe::LoadedClip);

    info.hasAudio = !audioTracks.empty();
    if (info.hasAudio) {
        describeAudioTracks(info, audioTracks);
        if (info.audioChannels < 1) info.audioChannels = detectSourceChannelCount(audioTracks.front());
    }

    if (source) {
        const auto timecodeTracks = source->timecodeTracks();
        if (!timecodeTracks.empty()) {
            info.dropFrame = timecodeIsDropFrame(timecodeTracks.front());
            info.startFrame = readMovTimecodeStartFrame(source->path());
        }
    }
    // The name comes from the path passed in, while the container and timecode above come from the
    // source's own path.
    info.filename = fileNameOfPath(path);
}

// Cuts at a backslash as well, which lastPathComponent() does not: "C:\clips\a.mov" gives "a.mov".
std::string fileNameOfPath(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string quotedFileName(const std::string& path) { return "\u201c" + fileNameOfPath(path) + "\u201d"; }

}  // namespace orvelo::engine
