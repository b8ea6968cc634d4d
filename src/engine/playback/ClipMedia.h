#pragma once

// The current clip's media: the opened file (the asset) and its tracks, the reader that
// decodes the pictures that play, the sample a seek recovery read ahead, and the decode
// format and audio reader configuration chosen for the clip.
//
// Lock: the media mutex guards the asset, the tracks, the reader, the carried sample and
// the reader's start time while they are replaced, and the reader while it is read from
// another thread. It is taken inside the next-clip mutex and outside the preview and
// sink mutexes. Only the caller's thread replaces the asset and tracks, and only while
// the decoder and the parked-frame work are stopped, so they are read without the
// mutex. The decode choice and the loaded flag are atomics.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/FourCC.h"
#include "engine/media/ClipReader.h"
#include "engine/media/MediaSource.h"
#include "engine/media/VideoFileInfo.h"
#include "engine/picture/PictureConverter.h"
#include "engine/playback/NextClipSlot.h"

struct AVStream;

namespace orvelo::engine {

class ClipInformation;

class ClipMedia {
public:
    // The media mutex, held while it lives.
    using Lock = std::unique_lock<std::mutex>;

    enum class ReaderStart { Started, CreateFailed, StartFailed };

    // What one read on the decoder thread came to.
    struct DecoderRead {
        std::optional<ReadSample> sample;
        ClipReader::Status status = ClipReader::Status::Unknown;
        // False without a reader, or with one that is neither reading nor completed.
        bool readerValid = false;
        // The sample is the one a reader rebuild carried, not a read of the reader.
        bool fromCarry = false;
        // Damaged data the reader read past before this sample (or before its end).
        UnreadableData unreadable;
        // The reader failed on a read that got no answer within its deadline.
        bool ranOutOfTime = false;
    };

    // What opening a reader to park a frame came to.
    struct ParkedRead {
        // The picture to show; empty when the reader could not deliver one.
        std::optional<ReadSample> sample;
        // The reader opened at the asked frame; otherwise at the clip's start.
        bool opensAtStartFrame = false;
        // Why it failed, for the operator, when the failure has a reason to give.
        std::optional<std::string> loadError;
    };

    // Reads the clip's rate and length from `clip`.
    explicit ClipMedia(const ClipInformation& clip);
    ~ClipMedia();
    ClipMedia(const ClipMedia&) = delete;
    ClipMedia& operator=(const ClipMedia&) = delete;

    Lock lock() { return Lock(mutex_); }

    // --- The clip ---
    // What a release lets go of. Ending a reader joins its decoder's threads: a seamless
    // switch keeps this until the next clip plays, so that the output does not wait for it.
    // The reader goes first: it may read through the file.
    struct Released {
        std::shared_ptr<MediaSource> asset;
        std::unique_ptr<ClipReader> reader;
    };
    // Releases the clip: every load, unload and cleanup runs it first.
    Released release();
    // The linked audio of the clip being loaded, and a reader start of 0.
    void prepareForLoad(const std::string& linkedAudio);
    // Takes the opened file with its first video track and its audio tracks; false (the
    // file is let go) when it has no video track. The clip's first reader reads through
    // it; later readers open the file again.
    bool adopt(std::shared_ptr<MediaSource> opened);
    // The clip's information from the adopted file and tracks.
    VideoFileInfo describe(const std::string& path) const;
    void markLoaded() { loaded_ = true; }
    bool loaded() const { return loaded_; }
    bool hasAsset() const { return asset_ != nullptr; }
    bool hasVideoTrack() const { return videoTrack_ != nullptr; }
    bool hasVideo() const { return hasAsset() && hasVideoTrack(); }
    // The opened file and its video track, for a reader of its own; only with video.
    const std::string& videoPath() const;
    int videoTrackIndex() const;
    // "fileLoaded: …, asset: …, videoTrack: …" for the log.
    std::string stateText() const;
    const std::string& linkedAudioPath() const { return linkedAudioPath_; }
    // The clip's own audio plays with its pictures.
    bool audioAttached() const { return audioTrack_ != nullptr && audioReaderConfig_ >= 0; }
    // The clip's audio tracks, in file order.
    const std::vector<const AVStream*>& audioTracks() const { return audioTracks_; }

    // --- The decode choice ---
    // Back to v210 with the first audio configuration and no keying; false without
    // video to choose for.
    bool resetDecodeChoice();
    // Tries the formats in order (BGRA only when `canKey`) and then the audio
    // configurations, keeping the first that works; `externalKeyer` names the keyer in
    // the log.
    void chooseDecodeFormats(bool canKey, bool externalKeyer);
    // 0 when a reader of that pixel format (and audio configuration, -1 for none) works.
    int64_t tryReader(uint32_t pixelFormat, int32_t audioConfig) const;
    // Sets the decode format outright; chooseDecodeFormats() is how a load picks one.
    void setDecodeFormat(uint32_t format) { decodeFormat_ = format; }
    uint32_t decodeFormat() const { return decodeFormat_; }
    // Which audio reader configuration works for this clip; -1 = the clip plays silent.
    int32_t audioReaderConfig() const { return audioReaderConfig_; }
    // The clip decodes as BGRA for key and fill.
    bool keyFillActive() const { return keyFillActive_; }

    // --- Readers ---
    // Builds and starts the playback reader at `seconds` in `format` (audio configuration
    // -1 leaves the clip's audio out); `resumeFrame`, when given, is named in the log.
    ReaderStart startReader(uint32_t format, int32_t audioConfig, double seconds, int& errorCode,
                            std::optional<int64_t> resumeFrame);
    // Makes a reader started ahead of time the playback reader; its first picture is
    // carried as the next one read, standing for `preroll.firstFrame`.
    void adoptPreRolledReader(PreRolledReader preroll);
    // Tries the fallback decode formats after the reader refused to start; true when one
    // started, which then becomes the clip's decode format.
    bool escalateDecodeFormat(double resumeSeconds, int errorCode);
    // Under the media mutex: a new reader at `startFrame` (the clip's start when that
    // lies at or past its end) and its first picture. The reader stays parked after that
    // picture, for play to continue from.
    ParkedRead readParkedFrame(const Lock& lock, int64_t startFrame);
    // Play from `frame` continues on the parked reader, with the parked picture carried as
    // the first one read, when that reader still stands where it was parked and `frame`
    // is the parked one; otherwise (false) the parked reader is forgotten as such.
    bool resumeParkedReader(int64_t frame);
    // A new reader started at `seconds`.
    bool buildReaderAtTime(double seconds);
    // A new reader at `frame`, carrying its first sample with the frame it stands for.
    // When the reader refuses to open there exactly (or lands on another picture), it
    // opens a little earlier and walks forward, or a little later. Without
    // `skipExactOpen` the exact open comes first. The re-opens and the walk run outside
    // the media mutex, the old reader released first and the new one put in under it;
    // they give up as soon as `stopRequested` says so, and at once when the file itself
    // does not open (nor answer): no other place in it would.
    bool recreateReaderAtFrame(int64_t frame, bool skipExactOpen, const std::function<bool()>& stopRequested = {});
    // The playback reader, on the file it has open, sought back to `frame`, carrying its
    // first sample as recreateReaderAtFrame() does: a loop wrap without an open. False
    // when the reader cannot land there exactly; it is then gone (its pool kept), and
    // recreateReaderAtFrame() is the way on.
    bool rewindReaderToFrame(int64_t frame);
    // The carried sample if there is one, else the reader's next.
    DecoderRead readForDecoder();
    std::optional<ReadSample> readNextSample();
    bool hasCarriedSample() const;
    void dropCarriedSample();
    // The frame the carried sample (or the reader's first) stands for.
    int64_t carriedFrame() const;
    double readerStartSeconds() const;
    bool hasReader() const;
    // Releases the reader alone.
    void releaseReader();
    // The picture converter (and its pool) kept from the last reader, for a reader built
    // elsewhere for this clip, such as the loop pre-roll; null when none is kept.
    std::unique_ptr<PictureConverter> takeSpareConverter();
    // Cancels a reader inside a long read, so that the read gives up.
    void cancelReading();
    // Without the media mutex: every open and read of the clip's readers gives up at once
    // (a read in progress leaves its reader cancelled) until allowReads(). For stopping a
    // decoder that may be inside a read of media that stopped answering.
    void giveUpReads() { readsGivenUp_ = true; }
    void allowReads() { readsGivenUp_ = false; }
    // The flag behind giveUpReads(), for the other readers of the playing clip (its sound).
    const std::atomic<bool>* readsGiveUpFlag() const { return &readsGivenUp_; }

private:
    // A reader of the clip, not yet started nor the playback reader; null when the file
    // cannot be opened.
    std::unique_ptr<ClipReader> openReader();
    // Starts `reader` at `seconds` (the nudge added); false, its pictures kept for the
    // next reader, when it will not start there.
    bool startReader(ClipReader& reader, double seconds);
    // A reader of the clip started at `seconds`; null when it cannot be opened or started there.
    std::unique_ptr<ClipReader> openReaderAt(double seconds);
    // Where a reader is started for `seconds`: the nudge added, the clip's start for a
    // time at or past the file's end.
    double readerStartFor(double seconds) const;
    // Under the media mutex: cancels and gives up the playback reader, keeping its picture
    // converter for the next reader of the clip.
    std::unique_ptr<ClipReader> retireReader(const std::lock_guard<std::mutex>& lock);
    // Under the media mutex: the reader is no longer parked (it is replaced, or moved on).
    void forgetParkedReader();
    // The kept converter goes to `reader`, and comes back from a reader not used.
    void lendSpareConverter(ClipReader& reader);
    void keepSpareConverter(ClipReader& reader);
    // Makes `reader` the playback reader, carrying `first` as the picture of `frame`.
    void installReader(std::unique_ptr<ClipReader> reader, double startSeconds, std::optional<ReadSample> first,
                       int64_t frame);

    // Declared first, so that they go last.
    std::shared_ptr<MediaSource> asset_;
    const AVStream* videoTrack_ = nullptr;
    const AVStream* audioTrack_ = nullptr;
    std::vector<const AVStream*> audioTracks_;
    std::unique_ptr<ClipReader> reader_;
    // The last reader's picture converter and its pool, for the next reader: pictures are
    // reused across loop wraps, seeks and loads of the same raster instead of being
    // freed and made again (which lets memory creep over a long looping show).
    std::unique_ptr<PictureConverter> spareConverter_;
    std::optional<ReadSample> carriedSample_;
    int64_t carriedFrame_ = 0;
    // The picture a parked reader showed and the frame it stands for (-1: the reader is
    // not parked); forgotten whenever the reader is replaced.
    std::optional<ReadSample> parkedSample_;
    int64_t parkedFrame_ = -1;

    const ClipInformation& clip_;
    mutable std::mutex mutex_;
    std::atomic<uint32_t> decodeFormat_{kPixelFormatV210};
    std::atomic<int32_t> audioReaderConfig_{0};
    std::atomic<bool> keyFillActive_{false};
    std::atomic<bool> loaded_{false};
    std::atomic<bool> readsGivenUp_{false};
    std::string linkedAudioPath_;
    double readerStartSeconds_ = 0;
};

}  // namespace orvelo::engine
