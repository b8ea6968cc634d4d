#pragma once

// Reads a file's planned audio tracks from a start time: one demuxer of its own (the
// picture reader is left alone), each track decoded to 48 kHz int32 at its planned
// channel count, or handed out as stored for a pass-through track. Packets of a track
// read while another track was wanted wait in that track's queue.
//
// Used by the decoder thread alone: no lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/MergedAudio.h"
#include "engine/media/AudioTrackPlan.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace orvelo::engine {

class MediaSource;

class ClipAudioReader final : public RestartableAudioReader {
public:
    // Opens `path` (bounded in time like every open) and positions every planned track at
    // `startSeconds`; null with `error` set when the file, a track or a decoder fails
    // (`failedTrack`, when given, then names the plan that failed). The open and every
    // read give up once `*giveUp` is true (null: never).
    static std::shared_ptr<ClipAudioReader> open(const std::string& path, const std::vector<AudioTrackPlan>& plans,
                                                 double startSeconds, std::string& error, size_t* failedTrack = nullptr,
                                                 const std::atomic<bool>* giveUp = nullptr);
    // As above, reading through `source`, opened already and read by nobody else.
    static std::shared_ptr<ClipAudioReader> open(std::unique_ptr<MediaSource> source,
                                                 const std::vector<AudioTrackPlan>& plans, double startSeconds,
                                                 std::string& error, size_t* failedTrack = nullptr);
    ~ClipAudioReader() override;
    ClipAudioReader(const ClipAudioReader&) = delete;
    ClipAudioReader& operator=(const ClipAudioReader&) = delete;

    // The next buffer of planned track `track` into `bytes`; false at its end.
    bool readBuffer(size_t track, std::vector<uint8_t>& bytes);
    // Every track reads again from `seconds` on, on the file this reader has open (a
    // start for the fault seam, the open being the first): what was queued, decoded or
    // held back is dropped, and the samples come exactly as an open there gives them.
    // False when the demuxer cannot seek there, the seek's reads were given up or got no
    // answer, or a decoder cannot be made again; the reader is then of no further use.
    bool restartAt(double seconds) override;
    // One slot per planned track, reading through this reader.
    std::vector<AudioSlot> makeSlots(const std::shared_ptr<ClipAudioReader>& self) const;

private:
    struct Track;
    explicit ClipAudioReader(std::unique_ptr<MediaSource> source, double startSeconds);
    bool addTrack(const AudioTrackPlan& plan, std::string& error);
    // Puts the demuxer at `startSeconds_`, or on the file's first packet for 0.
    int seekToStart();
    // Every track as an open leaves it: nothing queued or held back, a decoder made anew;
    // false when a decoder could not be made.
    bool resetTracks();
    // The demuxer skips the packets of every stream no track reads (the pictures above all),
    // so that they are neither read nor allocated.
    void skipUnplannedStreams();
    // Reads one packet into its track's queue; false at the end of the file.
    bool demuxOne();
    // Turns the track's next packet into `bytes`; false when the track has ended.
    bool nextBuffer(Track& track, std::vector<uint8_t>& bytes);
    bool decodeInto(Track& track, std::vector<uint8_t>& bytes);
    // Appends the samples of `frame` from the start time on, at the track's channel count.
    void appendConverted(Track& track, AVFrame& frame, std::vector<uint8_t>& bytes);
    // Resamples `inputSamples` (none: what the resampler still holds) onto `bytes`.
    void resample(Track& track, const uint8_t** input, int inputSamples, std::vector<uint8_t>& bytes);
    // At the end of a track: the samples the resampler held back; false when there were none.
    bool flushResampler(Track& track, std::vector<uint8_t>& bytes);
    // An empty packet to queue a demuxed one in: a recycled one when there is one; null
    // when none could be made.
    AVPacket* takeSparePacket();
    // A packet whose payload was used goes back to be filled by the next read.
    void recyclePacket(AVPacket* packet);

    std::unique_ptr<MediaSource> source_;
    std::vector<std::unique_ptr<Track>> tracks_;
    double startSeconds_;
    bool fileEnded_ = false;
    // Starts so far, the open being the first, for the fault seam.
    int64_t startCalls_ = 1;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    // Emptied packets, kept so that queueing a demuxed packet allocates no new one.
    std::vector<AVPacket*> sparePackets_;
};

// A clip's sound opened ahead: the reader and its channel total.
struct PreRolledAudio {
    std::shared_ptr<ClipAudioReader> reader;
    int32_t channels = 0;
};

// A linked audio file from `start` seconds: its first track, decoded to at least stereo.
// Empty, with the reason logged, when the file has no sound there. Its opens and reads
// give up once `*giveUp` is true (null: never).
PreRolledAudio openLinkedAudio(const std::string& path, double start, const std::atomic<bool>* giveUp = nullptr);

// The sound of a clip pre-rolled at `start` seconds: its linked audio file when it has one,
// else its planned tracks; empty when it has none or it cannot be read. Its open and reads
// give up once `*giveUp` is true (null: never).
PreRolledAudio preRollAudio(const std::string& path, const std::vector<AudioTrackPlan>& plans,
                            const std::string& linkedAudioPath, double start, const std::atomic<bool>* giveUp);

}  // namespace orvelo::engine
