/*
 * Decides which reader the decoder reads from, and with which picture it begins. A replacement
 * reader is mostly opened and sought outside the mutex and swapped in under it, while
 * readParkedFrame() does everything under its caller's lock. A picture read ahead by a seek, a
 * pre-roll or a parked start is carried and handed out before the reader is read again. A retired
 * reader leaves its picture converter in spareConverter_, from where the next reader takes it. The
 * mutex is not recursive, so a method that locks it must not be called with it held.
 */
#include "engine/playback/ClipMedia.h"

#include <algorithm>
#include <cmath>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "engine/media/ClipInformation.h"
#include "engine/media/MediaProbe.h"
#include "engine/playback/StartNudge.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// Re-open offsets, in seconds, for a position the reader refuses to open at exactly.
constexpr double kSeekRecoveryOffsets[] = {0, -0.5, 0.5, -1, 1, -2, 2, 4, 8, 16, -4, -8};

std::string describeTrack(const AVStream* track) {
    return log::format("#%d %s %dx%d", track->index, avcodec_get_name(track->codecpar->codec_id),
                       track->codecpar->width, track->codecpar->height);
}

}  // namespace

ClipMedia::ClipMedia(const ClipInformation& clip) : clip_(clip) {}

ClipMedia::~ClipMedia() = default;

// --- The clip ----------------------------------------------------------------------

ClipMedia::Released ClipMedia::release() {
    std::lock_guard lock(mutex_);
    // spareConverter_ is not cleared with the rest, so the next clip's reader can take over its
    // pool. The carried sample has to be dropped separately, because retireReader() leaves it
    // alone.
    Released released{std::move(asset_), retireReader(lock)};
    carriedSample_.reset();
    decodeFormat_ = kPixelFormatV210;
    audioReaderConfig_ = 0;
    audioTracks_.clear();
    audioTrack_ = nullptr;
    videoTrack_ = nullptr;
    loaded_ = false;
    return released;
}

void ClipMedia::prepareForLoad(const std::string& linkedAudio) {
    std::lock_guard lock(mutex_);
    linkedAudioPath_ = linkedAudio;
    readerStartSeconds_ = 0;
}

bool ClipMedia::adopt(std::shared_ptr<MediaSource> opened) {
    const auto videoTracks = opened->videoTracks();
    // Checked before any member changes, so a file without video leaves the asset and tracks as
    // they were.
    if (videoTracks.empty()) return false;
    const auto allAudio = opened->audioTracks();
    {
        std::lock_guard lock(mutex_);
        asset_ = std::move(opened);
        videoTrack_ = videoTracks.front();
        audioTracks_.assign(allAudio.begin(), allAudio.end());
        audioTrack_ = audioTracks_.empty() ? nullptr : audioTracks_.front();
    }
    log::line("LOAD", "Video track found: " + describeTrack(videoTrack_));
    if (audioTrack_)
        log::line("LOAD", log::format("Audio: %d track(s), first: %s", int(audioTracks_.size()),
                                      describeTrack(audioTrack_).c_str()));
    else
        log::line("LOAD", "No audio track found");
    return true;
}

const std::string& ClipMedia::videoPath() const { return asset_->path(); }

int ClipMedia::videoTrackIndex() const { return videoTrack_->index; }

VideoFileInfo ClipMedia::describe(const std::string& path) const {
    VideoFileInfo info;
    std::vector<AVStream*> tracks;
    for (const AVStream* track : audioTracks_) tracks.push_back(const_cast<AVStream*>(track));
    extractLoadedFileInfo(info, path, asset_.get(), videoTrack_, tracks);
    return info;
}

std::string ClipMedia::stateText() const {
    return log::format("fileLoaded: %s, asset: %p, videoTrack: %p", loaded_ ? "true" : "false",
                       static_cast<const void*>(asset_.get()), static_cast<const void*>(videoTrack_));
}

// --- Readers -------------------------------------------------------------------------

ClipMedia::ReaderStart ClipMedia::startReader(uint32_t format, int32_t audioConfig, double seconds, int& errorCode,
                                              std::optional<int64_t> resumeFrame) {
    // Stays 0 when the reader cannot be created or tryReader() refuses the format; only a failed
    // start at the chosen position fills it in.
    errorCode = 0;
    std::string error;
    auto created = ClipReader::create(asset_, videoTrack_->index, format, error, &readsGivenUp_);
    if (!created) {
        log::error("PLAYBACK", "ERROR: Failed to create asset reader: " + error);
        return ReaderStart::CreateFailed;
    }
    // A reader that cannot deliver this format (or the clip's audio) refuses to start.
    if (tryReader(format, audioConfig) != 0) return ReaderStart::StartFailed;
    const double fps = clip_.snapshot().frameRate;
    double start = 0;
    if (seconds > 0) {
        // The nudge is added only to a start after 0. If the sum reaches the clip's duration,
        // start stays 0 and the clip plays from its beginning, without the resume line in the log.
        const double nudged = seconds + startNudge(fps);
        if (nudged < clip_.snapshot().duration) {
            start = nudged;
            if (resumeFrame)
                log::line("PLAYBACK",
                          log::format("Resuming from frame %lld (%.6fs)", static_cast<long long>(*resumeFrame), start));
        }
    }
    if (!created->start(start)) {
        errorCode = created->lastErrorCode();
        return ReaderStart::StartFailed;
    }
    // The failures above return before this point, so the old reader and its carried sample
    // survive them. Retiring comes before reuseConverter() because it is what puts the old
    // reader's converter into spareConverter_; the old reader itself is destroyed here, its
    // returned pointer being dropped.
    std::lock_guard lock(mutex_);
    retireReader(lock);
    created->reuseConverter(std::move(spareConverter_));
    reader_ = std::move(created);
    carriedSample_.reset();
    readerStartSeconds_ = start;
    return ReaderStart::Started;
}

void ClipMedia::adoptPreRolledReader(PreRolledReader preroll) {
    std::lock_guard lock(mutex_);
    retireReader(lock);
    reader_ = std::move(preroll.reader);
    // This reader was built elsewhere, so it is given this clip's flag; giveUpReads() then reaches
    // it like the readers created here.
    if (reader_) reader_->giveUpWhen(&readsGivenUp_);
    carriedSample_ = std::move(preroll.firstSample);
    carriedFrame_ = preroll.firstFrame;
    readerStartSeconds_ = preroll.startSeconds;
}

ClipMedia::ParkedRead ClipMedia::readParkedFrame(const Lock&, int64_t startFrame) {
    ParkedRead parked;
    if (!asset_ || !videoTrack_) {
        log::error("FIRST-FRAME", "ERROR: Asset or video track became invalid during cleanup");
        return parked;
    }
    // The steps of retireReader() are repeated because that method asks for a lock_guard and the
    // caller holds a unique_lock. The converter is taken before the reset, which would destroy it
    // along with the reader.
    if (reader_) {
        log::line("FIRST-FRAME",
                  log::format("Cleaning up existing asset reader (status: %ld)", long(reader_->status())));
        if (auto converter = reader_->takeConverter()) spareConverter_ = std::move(converter);
        reader_->cancel();
        reader_.reset();
    }
    carriedSample_.reset();
    forgetParkedReader();

    log::line("FIRST-FRAME", "Creating new asset reader for asset: " + asset_->path());
    std::string error;
    reader_ = ClipReader::create(asset_, videoTrack_->index, decodeFormat_, error, &readsGivenUp_);
    if (!reader_) {
        log::error("FIRST-FRAME", "ERROR: Failed to create main asset reader: " + error);
        parked.loadError = error;
        return parked;
    }
    log::line("FIRST-FRAME", "Asset reader created successfully: " + asset_->path());
    reader_->reuseConverter(std::move(spareConverter_));

    const double fps = clip_.snapshot().frameRate;
    double startSeconds = 0;
    // Frame 50 at 25 fps starts at 2 s plus the nudge. Without a known rate the division is
    // avoided and the clip's start is used.
    if (startFrame > 0 && fps > 0) {
        const double start = double(startFrame) / fps + startNudge(fps);
        // A start at or past the end opens without a range: the first frame shows.
        if (start < asset_->durationSeconds()) {
            startSeconds = start;
            parked.opensAtStartFrame = true;
        }
    }
    log::line("FIRST-FRAME", log::format("Starting asset reader (status: %ld)", long(reader_->status())));
    if (!reader_->start(startSeconds)) {
        log::error("FIRST-FRAME",
                   "ERROR: Failed to start main asset reader: " + describeAvError(reader_->lastErrorCode()));
        if (reader_->lastErrorCode() == AVERROR(ETIMEDOUT)) parked.loadError = asset_->notRespondingText();
        reader_.reset();
        return parked;
    }
    log::line("FIRST-FRAME", "Main playback pipeline ready - extracting first frame");
    readerStartSeconds_ = startSeconds;

    parked.sample = reader_->readNext();
    if (!parked.sample) {
        log::error("FIRST-FRAME", "ERROR: Failed to read first frame from pipeline");
        // A read given up by a stop is no fault of the file.
        if (reader_->status() != ClipReader::Status::Cancelled)
            parked.loadError = reader_->lastErrorCode() == AVERROR(ETIMEDOUT)
                                   ? asset_->notRespondingText()
                                   : "The first picture of \u201c" + fileNameOfPath(asset_->path()) +
                                         "\u201d could not be decoded; the file may be damaged.";
        return parked;
    }
    log::line("FIRST-FRAME", "Successfully extracted first frame from ready pipeline");
    parkedSample_ = parked.sample;
    // After a fallback to the clip's start the picture stands for frame 0, not for the frame
    // asked. resumeParkedReader(startFrame) then finds a mismatch and refuses, instead of playing
    // on from the wrong place.
    parkedFrame_ = parked.opensAtStartFrame ? startFrame : 0;
    return parked;
}

bool ClipMedia::resumeParkedReader(int64_t frame) {
    std::lock_guard lock(mutex_);
    // Both values are emptied before the checks, so a park can be resumed once at most, even if
    // this call refuses. With frame 120 parked, a call for 121 returns false and the next one for
    // 120 does too.
    std::optional<ReadSample> parked = std::exchange(parkedSample_, std::nullopt);
    const int64_t parkedFrame = std::exchange(parkedFrame_, -1);
    if (!parked || !reader_ || parkedFrame != frame || reader_->status() != ClipReader::Status::Reading ||
        reader_->pixelFormat() != decodeFormat_)
        return false;
    // The parked picture plays first, with its sound, as a reader opened there would give it.
    carriedSample_ = std::move(parked);
    carriedFrame_ = frame;
    return true;
}

// Must be called without the media mutex, since lendSpareConverter() locks it. The reader is not
// started yet and reader_ is untouched.
std::unique_ptr<ClipReader> ClipMedia::openReader() {
    if (!asset_ || !videoTrack_) return nullptr;
    std::string error;
    auto reader = ClipReader::create(asset_, videoTrack_->index, decodeFormat_, error, &readsGivenUp_);
    if (reader) lendSpareConverter(*reader);
    return reader;
}

bool ClipMedia::startReader(ClipReader& reader, double seconds) {
    if (reader.start(readerStartFor(seconds))) return true;
    keepSpareConverter(reader);
    return false;
}

std::unique_ptr<ClipReader> ClipMedia::openReaderAt(double seconds) {
    auto reader = openReader();
    if (!reader || !startReader(*reader, seconds)) return nullptr;
    return reader;
}

// Needs an asset for a time after 0; callers get here only after openReader() succeeded or after
// checking asset_.
double ClipMedia::readerStartFor(double seconds) const {
    if (seconds <= 0) return 0;
    const double start = seconds + startNudge(clip_.snapshot().frameRate);
    return start < asset_->durationSeconds() ? start : 0;
}

void ClipMedia::forgetParkedReader() {
    parkedSample_.reset();
    parkedFrame_ = -1;
}

// Cancels before taking the converter, and keeps the spare already held if the reader has none to
// give. The carried sample is left to the caller, which must drop or replace it, as it belongs to
// the old reader. A caller that ignores the result destroys the reader while holding the mutex.
std::unique_ptr<ClipReader> ClipMedia::retireReader(const std::lock_guard<std::mutex>&) {
    forgetParkedReader();
    if (!reader_) return nullptr;
    reader_->cancel();
    if (auto converter = reader_->takeConverter()) spareConverter_ = std::move(converter);
    return std::move(reader_);
}

std::unique_ptr<PictureConverter> ClipMedia::takeSpareConverter() {
    std::lock_guard lock(mutex_);
    return std::move(spareConverter_);
}

void ClipMedia::lendSpareConverter(ClipReader& reader) {
    std::lock_guard lock(mutex_);
    reader.reuseConverter(std::move(spareConverter_));
}

void ClipMedia::keepSpareConverter(ClipReader& reader) {
    std::lock_guard lock(mutex_);
    if (auto converter = reader.takeConverter()) spareConverter_ = std::move(converter);
}

void ClipMedia::installReader(std::unique_ptr<ClipReader> reader, double startSeconds, std::optional<ReadSample> first,
                              int64_t frame) {
    std::lock_guard lock(mutex_);
    retireReader(lock);
    reader_ = std::move(reader);
    readerStartSeconds_ = startSeconds;
    carriedSample_ = std::move(first);
    carriedFrame_ = frame;
}

bool ClipMedia::buildReaderAtTime(double seconds) {
    // Released before the new one is opened, so that its converter is back in spareConverter_ for
    // openReader() to lend. If the open then fails, the clip is left without a reader.
    releaseReader();
    auto rebuilt = openReaderAt(seconds);
    if (!rebuilt) return false;
    installReader(std::move(rebuilt), seconds, std::nullopt, carriedFrame());
    return true;
}

bool ClipMedia::recreateReaderAtFrame(int64_t frame, bool skipExactOpen, const std::function<bool()>& stopRequested) {
    const VideoFileInfo info = clip_.snapshot();
    const double fps = std::max(info.frameRate, 1.0);
    const double target = std::max(double(frame) / fps, 0.0);
    const double halfFrame = 0.5 / fps;
    const double clipLength =
        info.totalFrames >= 1 ? double(info.totalFrames) / fps : (asset_ ? asset_->durationSeconds() : 0.0);
    const auto stopping = [&] { return readsGivenUp_.load() || (stopRequested && stopRequested()); };
    // The old reader goes at once: nobody may read it while the new one is sought.
    releaseReader();
    {
        std::lock_guard lock(mutex_);
        carriedFrame_ = frame;
    }

    double lastOpenTime = -1;
    for (const double offset : kSeekRecoveryOffsets) {
        if (skipExactOpen && offset == 0) continue;
        if (stopping()) return false;
        int64_t landingFrame = frame;
        double openTime = 0;
        if (offset > 0) {
            // A forward landing must leave more than a quarter second of clip: in a 10 s clip, a
            // target of 9.3 s skips the half-second step because 9.8 is past 9.75.
            if (clipLength - 0.25 <= target + offset) continue;
            // Rounded to a whole frame, and the open time is derived from that frame: frame 100 at
            // 25 fps with offset 0.5 gives 100 + 13 = 113, opened at 4.52 s and not 4.5 s.
            landingFrame = frame + std::llround(fps * offset);
            openTime = double(landingFrame) / fps;
        } else {
            openTime = std::max(target + offset, 0.0);
        }
        if (std::abs(openTime - lastOpenTime) < 0.01) continue;
        lastOpenTime = openTime;

        // Media that stopped answering would hold each further open for its whole deadline.
        auto candidate = openReader();
        if (!candidate) return false;
        if (!startReader(*candidate, openTime)) {
            // No earlier place is left to try once the clip's start is refused. startReader() has
            // already taken the converter back.
            if (openTime <= 0) return false;
            continue;
        }
        const double landingTime = double(landingFrame) / fps;
        std::optional<ReadSample> first;
        if (offset >= 0) {
            // A picture after the landing frame is no landing: the demuxer put the reader
            // past it.
            first = candidate->readNext();
            // For landing frame 100 at 25 fps, pictures stamped 4.02 s or later are turned down.
            if (first && first->presentationSeconds >= landingTime + halfFrame) first.reset();
        } else {
            while (!stopping()) {
                auto sample = candidate->readNext();
                if (!sample) break;
                // Half a frame of tolerance absorbs timestamp rounding. For frame 100 at 25 fps,
                // opened at 3.5 s, pictures before 3.98 s are read and dropped; one at 4.00 s
                // lands as frame 100, while one at 4.08 s is carried as frame 102.
                if (sample->presentationSeconds >= target - halfFrame) {
                    // Past pictures a damaged stretch cost, the walk lands later than asked.
                    landingFrame = std::max(frame, int64_t(std::llround(sample->presentationSeconds * fps)));
                    first = std::move(sample);
                    break;
                }
            }
        }
        if (!first) {
            // This reader did start, so it still holds the lent converter; without this call the
            // converter would be destroyed with it and the next attempt would have none to borrow.
            keepSpareConverter(*candidate);
            // A walk from the clip's start that met no usable picture ends the search, as does a
            // stop, which can also be why the walk came back empty.
            if (stopping() || (offset <= 0 && openTime <= 0)) return false;
            continue;
        }
        if (offset > 0)
            log::warning(
                "DECODER",
                log::format(
                    "seek recovery: %.3fs refused mid-stream open; landed FORWARD at %.3fs (frame %lld, wanted %lld)",
                    target, openTime, static_cast<long long>(landingFrame), static_cast<long long>(frame)));
        else if (offset < 0)
            log::warning("DECODER", log::format("seek recovery: %.3fs refused mid-stream open; re-opened %.1fs "
                                                "earlier and walked forward to frame %lld",
                                                target, -offset, static_cast<long long>(landingFrame)));
        // The frame recorded may differ from the one asked for; carriedFrame() tells the caller
        // where playback really continues.
        installReader(std::move(candidate), openTime, std::move(first), landingFrame);
        return true;
    }
    return false;
}

bool ClipMedia::rewindReaderToFrame(int64_t frame) {
    const double fps = std::max(clip_.snapshot().frameRate, 1.0);
    const double target = std::max(double(frame) / fps, 0.0);
    std::unique_ptr<ClipReader> reader;
    {
        // Out from under the mutex, as a rebuilt reader is made: the seek and the
        // decode up to `frame` may take a while.
        std::lock_guard lock(mutex_);
        // While the seek runs, hasReader() is false and cancelReading() has nothing to cancel;
        // giveUpReads() still reaches the reader through its flag.
        reader = std::move(reader_);
        carriedSample_.reset();
        carriedFrame_ = frame;
    }
    if (!reader || !asset_) return false;
    std::optional<ReadSample> first =
        reader->restart(readerStartFor(target)) ? reader->readNext() : std::optional<ReadSample>();
    // A picture after the frame is no landing: the demuxer put the reader past it.
    const bool landed = first.has_value() && first->presentationSeconds < target + 0.5 / fps;
    // The reader is destroyed on return, so its converter is saved first for the rebuild that
    // follows. At 25 fps a rewind to frame 0 lands only if the first picture is stamped before
    // 0.02 s.
    if (!landed) {
        keepSpareConverter(*reader);
        return false;
    }
    installReader(std::move(reader), target, std::move(first), frame);
    return true;
}

ClipMedia::DecoderRead ClipMedia::readForDecoder() {
    DecoderRead read;
    // Under the media mutex, so that a stop that cancels the reader waits for this read.
    std::lock_guard lock(mutex_);
    if (!reader_) return read;
    read.status = reader_->status();
    // A completed reader is let through because a carried sample may still be waiting after it
    // reached its end. With any other status the carried sample stays where it is and readerValid
    // remains false.
    if (read.status != ClipReader::Status::Reading && read.status != ClipReader::Status::Completed) return read;
    read.readerValid = true;
    read.fromCarry = carriedSample_.has_value();
    if (read.fromCarry) {
        read.sample = std::move(carriedSample_);
        // Moving from an optional leaves it engaged, so without the reset hasCarriedSample() would
        // stay true and the emptied sample would be handed out again.
        carriedSample_.reset();
    } else {
        read.sample = reader_->readNext();
        read.unreadable = reader_->takeUnreadable();
    }
    // Asked again because the read itself can end or fail the reader.
    read.status = reader_->status();
    read.ranOutOfTime = reader_->ranOutOfTime();
    return read;
}

std::optional<ReadSample> ClipMedia::readNextSample() {
    std::optional<ReadSample> sample;
    std::lock_guard lock(mutex_);
    if (carriedSample_) {
        sample = std::move(carriedSample_);
        carriedSample_.reset();
    } else if (reader_) {
        // The read moves the reader past the parked picture. If the park were kept, a later resume
        // would show that picture and then skip the one read here.
        forgetParkedReader();
        sample = reader_->readNext();
    }
    return sample;
}

bool ClipMedia::hasCarriedSample() const {
    std::lock_guard lock(mutex_);
    return carriedSample_.has_value();
}

void ClipMedia::dropCarriedSample() {
    std::lock_guard lock(mutex_);
    carriedSample_.reset();
}

int64_t ClipMedia::carriedFrame() const {
    std::lock_guard lock(mutex_);
    return carriedFrame_;
}

double ClipMedia::readerStartSeconds() const {
    std::lock_guard lock(mutex_);
    return readerStartSeconds_;
}

bool ClipMedia::hasReader() const {
    std::lock_guard lock(mutex_);
    return reader_ != nullptr;
}

void ClipMedia::releaseReader() {
    std::lock_guard lock(mutex_);
    retireReader(lock);
    // Only the sample goes; carriedFrame_ keeps its number, which buildReaderAtTime() reads back
    // after this call.
    carriedSample_.reset();
}

void ClipMedia::cancelReading() {
    std::lock_guard lock(mutex_);
    // A reader that has completed or failed is left as it is. The cancelled one stays installed
    // until it is retired or replaced.
    if (reader_ && reader_->status() == ClipReader::Status::Reading) reader_->cancel();
}

}  // namespace orvelo::engine
