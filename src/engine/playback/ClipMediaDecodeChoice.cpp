// The decode choice of the current clip: which pixel format its reader delivers and
// which audio reader configuration works, tried when the clip loads, and the fallback
// formats tried when a reader refuses to start.

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include "engine/media/MediaProbe.h"
#include "engine/picture/PictureConverter.h"
#include "engine/playback/ClipMedia.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// The formats a reader may deliver, in the order they are tried; BGRA only for a clip
// that is keyed.
constexpr uint32_t kDecodeFormatsInOrder[] = {kPixelFormatBGRA, kPixelFormatV210, kPixelFormatL10r, kPixelFormatL64r,
                                              kPixelFormat2vuy};
// Candidates run 0, 1, 2. In tryReader, 0 and 1 ask for the same thing, and only 2 differs, for a
// clip with a single audio track.
constexpr int32_t kAudioReaderConfigs = 3;
// Negative on purpose: tryReader tests audio only for a config of 0 or more, so this value tries
// the picture alone.
constexpr int32_t kSilentAudioConfig = -1;

// The decode formats tried, in order, when a reader will not start.
struct DecodeAttempt {
    uint32_t format;
    bool withAudio;
};
// Audio is given up last. The final entry repeats the first format without audio, which tells a
// blocking audio track from a blocking picture format.
constexpr DecodeAttempt kDecodeEscalation[] = {
    {kPixelFormatL10r, true}, {kPixelFormatL64r, true}, {kPixelFormat2vuy, true}, {kPixelFormatL10r, false}};

// The four characters of a code, most significant byte first; "0" for 0.
std::string fourCCText(uint32_t code) {
    if (code == 0) return "0";
    std::string text;
    // Shifts of 24, 16, 8 and 0 take the bytes from the top down: 0x76323130 gives 'v', '2', '1',
    // '0'.
    for (int shift = 24; shift >= 0; shift -= 8) text.push_back(char(uint8_t(code >> shift)));
    return text;
}

// Whether a track decodes to 32-bit integer samples at 48 kHz with `channels` channels,
// the form the programme audio takes.
bool audioDecodesTo(const AVStream* track, int channels) {
    const AVCodec* codec = avcodec_find_decoder(track->codecpar->codec_id);
    if (!codec) return false;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    // The chain stops at its first failure, so nothing is opened on a null context. Whatever was
    // allocated is freed below on both outcomes.
    bool works = decoder && avcodec_parameters_to_context(decoder, track->codecpar) >= 0 &&
                 avcodec_open2(decoder, codec, nullptr) >= 0;
    if (works) {
        AVChannelLayout output;
        av_channel_layout_default(&output, channels);
        SwrContext* resampler = nullptr;
        // The source side is read from the opened decoder, since opening it may settle the sample
        // format. Only the set-up is tested: no packet is decoded here.
        works = swr_alloc_set_opts2(&resampler, &output, AV_SAMPLE_FMT_S32, 48000, &decoder->ch_layout,
                                    decoder->sample_fmt, decoder->sample_rate, 0, nullptr) >= 0 &&
                swr_init(resampler) >= 0;
        swr_free(&resampler);
        av_channel_layout_uninit(&output);
    }
    avcodec_free_context(&decoder);
    return works;
}

}  // namespace

// These are the values that stay in force when chooseDecodeFormats finds no working format,
// because it then returns without touching them.
bool ClipMedia::resetDecodeChoice() {
    decodeFormat_ = kPixelFormatV210;
    audioReaderConfig_ = 0;
    keyFillActive_ = false;
    return hasVideo();
}

// Works in two passes: the picture format is settled with audio left out, then the audio configs
// are tried with that format. A bad audio track therefore cannot rule out a good picture format.
void ClipMedia::chooseDecodeFormats(bool canKey, bool externalKeyer) {
    int64_t result = -1;
    uint32_t working = 0;
    for (const uint32_t format : kDecodeFormatsInOrder) {
        // BGRA stands first in the list, so a clip that can be keyed takes it whenever it works,
        // and any other clip starts at the next format.
        if (format == kPixelFormatBGRA && !canKey) continue;
        result = tryReader(format, kSilentAudioConfig);
        log::line("PLAYBACK", log::format("detect video %s -> %ld", fourCCText(format).c_str(), long(result)));
        if (result == 0) {
            working = format;
            break;
        }
    }
    if (working == 0) {
        log::line("PLAYBACK", log::format("detect: NO working video format (lastErr=%ld)", long(result)));
        return;
    }
    decodeFormat_ = working;
    // Keying follows the format that worked, not canKey: a clip that may be keyed but whose BGRA
    // test fails ends up on a later format with keying off.
    keyFillActive_ = working == kPixelFormatBGRA;
    if (keyFillActive_)
        log::line("KEYFILL", log::format("keying ACTIVE for this clip \u2014 BGRA decode, DeckLink keyer %s",
                                         externalKeyer ? "external" : "internal"));

    const std::string video = fourCCText(working);
    if (!audioTrack_) {
        audioReaderConfig_ = kSilentAudioConfig;
        log::line("PLAYBACK", log::format("detect RESULT: video=%s (no audio track)", video.c_str()));
        return;
    }
    // Starts as silent, so a clip whose audio fails every config still plays its picture.
    int32_t config = kSilentAudioConfig;
    for (int32_t candidate = 0; candidate < kAudioReaderConfigs; ++candidate) {
        const int64_t code = tryReader(working, candidate);
        log::line("PLAYBACK", log::format("detect audio cfg%d -> %ld", candidate, long(code)));
        if (code == 0) {
            config = candidate;
            break;
        }
    }
    audioReaderConfig_ = config;
    log::line("PLAYBACK",
              log::format("detect RESULT: video=%s audioCfg=%d%s", video.c_str(), config,
                          config == kSilentAudioConfig ? "  (SILENT \u2014 no 32-bit-int audio config worked)" : ""));
}

// Returns 0 when the combination works, -1 without an asset or video track, -2 when the video
// decoder does not open, -3 when the picture cannot be converted to pixelFormat, and -5 when no
// audio track decodes. Callers test only for 0 and log the rest.
int64_t ClipMedia::tryReader(uint32_t pixelFormat, int32_t audioConfig) const {
    if (!asset_ || !videoTrack_) return -1;
    const AVCodecParameters& video = *videoTrack_->codecpar;
    if (!videoDecoderOpens(video)) return -2;
    // A layout not yet known is settled at the first decoded picture.
    if (video.format != AV_PIX_FMT_NONE &&
        !PictureConverter::canConvert(video.format, video.width, video.height, pixelFormat))
        return -3;
    if (audioConfig >= 0 && !audioTracks_.empty()) {
        const bool single = audioTracks_.size() == 1;
        int decodable = 0;
        for (const AVStream* track : audioTracks_) {
            // A single six-channel track is asked for 6 channels under configs 0 and 1, and for 2
            // under config 2. With several tracks each keeps its own count, whatever the config.
            // The floor of 1 covers a detected count of zero.
            const int channels = single && audioConfig == 2 ? 2 : std::max(1, detectSourceChannelCount(track));
            if (audioDecodesTo(track, channels)) ++decodable;
        }
        // One decodable track is enough: with one good track out of four the config still passes.
        if (decodable == 0) return -5;
    }
    return 0;
}

// Unlike tryReader, this starts real readers at resumeSeconds and keeps the first that starts. The
// clip's choice is changed only after a start succeeds, so a total failure leaves the format as it
// was.
bool ClipMedia::escalateDecodeFormat(double resumeSeconds, int errorCode) {
    const uint32_t failedFormat = decodeFormat_;
    log::warning("PLAYBACK", log::format("startReading FAILED fmt=%s under=%ld \u2014 escalating decode format",
                                         fourCCText(failedFormat).c_str(), long(errorCode)));
    for (const DecodeAttempt& attempt : kDecodeEscalation) {
        // Repeating the failed format with the same audio would gain nothing, but without audio it
        // is a new attempt. After L10r fails, the order is L64r, 2vuy, then L10r without audio.
        if (attempt.withAudio && attempt.format == failedFormat) continue;
        const int32_t audioConfig = attempt.withAudio ? audioReaderConfig_.load() : kSilentAudioConfig;
        int attemptError = 0;
        const ReaderStart started = startReader(attempt.format, audioConfig, resumeSeconds, attemptError, std::nullopt);
        log::line("PLAYBACK",
                  log::format("escalate fmt=%s audio=%d startReading=%d under=%ld", fourCCText(attempt.format).c_str(),
                              int(attempt.withAudio), int(started == ReaderStart::Started), long(attemptError)));
        if (started != ReaderStart::Started) continue;
        decodeFormat_ = attempt.format;
        // None of the fallback formats is BGRA, so keying has to end here. The exchange clears the
        // flag and tells whether it was set, so the warning appears only for a clip that was being
        // keyed.
        if (keyFillActive_.exchange(false))
            log::warning("KEYFILL", "BGRA decode failed mid-start \u2014 keying disabled for this clip");
        if (attempt.withAudio) {
            log::line("PLAYBACK", log::format("decode escalation SUCCEEDED with fmt=%s (will convert\u2192v210)",
                                              fourCCText(attempt.format).c_str()));
        } else {
            // Recorded so that a later escalation, which reads this config, does not ask for the
            // audio again.
            audioReaderConfig_ = kSilentAudioConfig;
            log::line("PLAYBACK",
                      "decode escalation SUCCEEDED video-only (NO AUDIO) \u2014 audio track is the blocker");
        }
        return true;
    }
    log::error("PLAYBACK", "ERROR: all decode-format fallbacks failed; cannot play this clip");
    return false;
}

}  // namespace orvelo::engine
