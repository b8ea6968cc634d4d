#include "engine/media/MediaSource.h"

#include "engine/base/FfmpegLog.h"
#include "engine/base/SteadyClock.h"
#include "engine/media/OversizedPictureText.h"
#include "engine/media/ReaderFaults.h"
#include "log/Log.h"
#include "mediaio/MediaIo.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace orvelo::engine {

namespace {

constexpr uint32_t kTimecodeTag = MKTAG('t', 'm', 'c', 'd');

std::string lastComponent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string describeOpenFailure(const std::string& path, int code, const std::optional<PictureSize>& refusedSize) {
    // The reader's code for a size it refused names something else (EBUSY, EINVAL).
    if (refusedSize) return oversizedPictureText(path, *refusedSize);
    const std::string name = lastComponent(path);
    if (code == AVERROR(ENOENT))
        return "The file \u201c" + name +
               "\u201d was not found. Check that its drive is connected and that it was not moved or renamed.";
    if (code == AVERROR(EACCES)) return "ORVELO may not read \u201c" + name + "\u201d. Check the file's permissions.";
    if (code == AVERROR(ENAMETOOLONG))
        return "The file name \u201c" + name + "\u201d is too long to open. Rename the file with a shorter name.";
    if (code == AVERROR_INVALIDDATA || code == AVERROR_EOF)
        return "\u201c" + name + "\u201d is not a media file ORVELO can read; it may be damaged or incomplete.";
    if (code == MediaIo::kDeviceRefused)
        return "\u201c" + name +
               "\u201d is not a media file but a device, whose data never ends. Add the media file "
               "itself in its place.";
    return "Could not open \u201c" + name + "\u201d: " + describeAvError(code) + ".";
}

// A pipe that gives nothing waits for the program that writes it, not for a drive.
std::string silentPipeText(const std::string& path, double seconds) {
    return log::format(
        "\u201c%s\u201d is not responding: nothing was written to the pipe for %g s. Start the program that writes "
        "it, then load it again.",
        lastComponent(path).c_str(), seconds);
}

std::string describeGivenUpOpen(const std::string& path) {
    return "The open of \u201c" + lastComponent(path) + "\u201d was given up.";
}

// How often a waiting open looks at its give-up flag, an atomic nobody signals.
constexpr auto kOpenGiveUpPoll = std::chrono::milliseconds(5);

std::atomic<int64_t> gReadTimeLimitMs{kMediaReadTimeLimit.count()};

}  // namespace

// Shared between the caller and the thread that opens the file: whoever finishes last
// frees the context, so the caller may give up without waiting any longer. The file's
// reads keep asking it whether to give up, so it lives as long as the source.
struct MediaSource::Interrupt {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> abandoned{false};
    AVFormatContext* context = nullptr;
    std::unique_ptr<MediaIo> io;
    int result = 0;
    // A picture size refused as too large while the file was opened and its streams probed.
    std::optional<PictureSize> refusedSize;
    std::atomic<bool> readsPipe{false};
    // The caller's flag, which it may free once it has abandoned the open, while the
    // opening thread still asks: the pointer is read and followed under the lock, and an
    // abandoned open lets go of it.
    std::mutex flagMutex;
    const std::atomic<bool>* giveUpFlag = nullptr;
    std::atomic<int64_t> deadlineNs{0};  // of the timed call in progress; 0 when none
    std::atomic<bool> timedOut{false};
    // From the hand-over on, each read has a time limit of its own; before, the open's applies.
    std::atomic<bool> handedOver{false};
    std::atomic<bool> readGaveUp{false};

    bool requested() {
        if (abandoned.load(std::memory_order_relaxed)) return true;
        if (flagRaised()) return true;
        const int64_t deadline = deadlineNs.load(std::memory_order_relaxed);
        if (deadline != 0 && steadyNowNs() > deadline) {
            timedOut = true;
            return true;
        }
        return false;
    }

    bool flagRaised() {
        std::lock_guard lock(flagMutex);
        return giveUpFlag && giveUpFlag->load(std::memory_order_relaxed);
    }

    void setGiveUpFlag(const std::atomic<bool>* flag) {
        std::lock_guard lock(flagMutex);
        giveUpFlag = flag;
    }

    // Whether a read of the file that began at `readStarted` ends now, and with which code.
    int readVerdict(std::chrono::steady_clock::time_point readStarted) {
        const bool outOfTime = handedOver.load(std::memory_order_relaxed) &&
                               std::chrono::steady_clock::now() - readStarted > mediaReadTimeLimit();
        if (outOfTime) timedOut = true;
        if (!requested() && !outOfTime) return 0;
        readGaveUp = true;
        return timedOut ? AVERROR(ETIMEDOUT) : AVERROR_EXIT;
    }
};

namespace {

int interruptWhenAsked(void* opaque) { return static_cast<MediaSource::Interrupt*>(opaque)->requested() ? 1 : 0; }

int injectedOpenFailure(ReaderFault fault) {
    switch (fault) {
    case ReaderFault::Refuse: return AVERROR(EACCES);
    case ReaderFault::Fail: return AVERROR_INVALIDDATA;
    case ReaderFault::EndEarly: return AVERROR_EOF;
    case ReaderFault::None:
    case ReaderFault::Stall: break;
    }
    return 0;
}

// The demuxer over our own I/O, its streams probed when asked; the AVERROR code of a failure.
int openDemuxer(const std::shared_ptr<MediaSource::Interrupt>& attempt, const std::string& path, StreamProbe probe,
                AVFormatContext*& context, std::unique_ptr<MediaIo>& io) {
    int result = 0;
    MediaSource::Interrupt* interrupt = attempt.get();
    io = MediaIo::open(
        path,
        [interrupt](std::chrono::steady_clock::time_point readStarted) { return interrupt->readVerdict(readStarted); },
        result);
    if (!io) return result;
    interrupt->readsPipe = io->readsPipe();
    context = avformat_alloc_context();
    if (!context) return AVERROR(ENOMEM);
    context->interrupt_callback.callback = interruptWhenAsked;
    context->interrupt_callback.opaque = interrupt;
    context->pb = io->context();
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    result = avformat_open_input(&context, path.c_str(), nullptr, nullptr);
    if (result >= 0 && probe == StreamProbe::Full) {
        result = avformat_find_stream_info(context, nullptr);
        if (result < 0) avformat_close_input(&context);
    }
    return result;
}

void runOpen(const std::shared_ptr<MediaSource::Interrupt>& attempt, const std::string& path, StreamProbe probe,
             ReaderFaultAction injected) {
    if (injected.fault == ReaderFault::Stall)
        reader_faults::stall(injected.stall, [&] { return attempt->abandoned.load(); });
    AVFormatContext* context = nullptr;
    std::unique_ptr<MediaIo> io;
    int result = injectedOpenFailure(injected.fault);
    const PictureSizeRefusals sizeRefusals;
    if (result == 0) result = openDemuxer(attempt, path, probe, context, io);
    std::lock_guard lock(attempt->mutex);
    attempt->refusedSize = sizeRefusals.first();
    if (result < 0 || attempt->abandoned) {
        // The context goes before the I/O it reads through.
        avformat_close_input(&context);
        io.reset();
    }
    attempt->context = context;
    attempt->io = std::move(io);
    attempt->result = result;
    attempt->done = true;
    attempt->finished.notify_all();
}

}  // namespace

std::string describeAvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::unique_ptr<MediaSource> MediaSource::open(const std::string& path, std::string& error,
                                               std::chrono::milliseconds timeLimit, const std::atomic<bool>* giveUp,
                                               StreamProbe probe) {
    error.clear();
    routeFfmpegLog();
    if (path.empty()) {
        error = "No file was given to open.";
        return nullptr;
    }
    auto attempt = std::make_shared<Interrupt>();
    attempt->setGiveUpFlag(giveUp);
    const int faultNumber = reader_faults::numberNextSource();
    const ReaderFaultAction injected =
        faultNumber ? reader_faults::consult(ReaderCall::Open, path, faultNumber, 1) : ReaderFaultAction{};
    std::thread opener(runOpen, attempt, path, probe, injected);
    std::unique_lock lock(attempt->mutex);
    // In slices, so that a give-up flag raised meanwhile is seen.
    const auto until = std::chrono::steady_clock::now() + timeLimit;
    while (!attempt->done && !(giveUp && giveUp->load()) && std::chrono::steady_clock::now() < until)
        attempt->finished.wait_for(lock, kOpenGiveUpPoll);
    if (!attempt->done) {
        attempt->abandoned = true;
        lock.unlock();
        // The thread goes on alone, and the flag may be gone before it ends.
        attempt->setGiveUpFlag(nullptr);
        opener.detach();
        if (giveUp && giveUp->load()) {
            error = describeGivenUpOpen(path);
            return nullptr;
        }
        error = attempt->readsPipe
                    ? silentPipeText(path, double(timeLimit.count()) / 1000)
                    : log::format(
                          "\u201c%s\u201d is not responding: opening it took longer than %lld s. Check that its "
                          "drive or network share responds, then load it again.",
                          lastComponent(path).c_str(), static_cast<long long>(timeLimit.count() / 1000));
        return nullptr;
    }
    lock.unlock();
    opener.join();
    if (!attempt->context) {
        // A read that gave up on the flag ends the open as FFmpeg's "immediate exit".
        const bool givenUp = attempt->result == AVERROR_EXIT && giveUp && giveUp->load();
        error = givenUp ? describeGivenUpOpen(path) : describeOpenFailure(path, attempt->result, attempt->refusedSize);
        return nullptr;
    }
    AVFormatContext* context = attempt->context;
    std::unique_ptr<MediaIo> io = std::move(attempt->io);
    attempt->handedOver = true;
    return std::unique_ptr<MediaSource>(new MediaSource(path, context, std::move(io), std::move(attempt), faultNumber));
}

MediaSource::MediaSource(std::string path, AVFormatContext* context, std::unique_ptr<MediaIo> io,
                         std::shared_ptr<Interrupt> interrupt, int faultNumber)
    : path_(std::move(path)), context_(context), interrupt_(std::move(interrupt)), io_(std::move(io)),
      faultNumber_(faultNumber) {}

void MediaSource::giveUpWhen(const std::atomic<bool>* flag) { interrupt_->setGiveUpFlag(flag); }

void MediaSource::beginTimedCall() {
    interrupt_->timedOut = false;
    interrupt_->deadlineNs = steadyNowNs() + std::chrono::nanoseconds(mediaReadTimeLimit()).count();
}

void MediaSource::endTimedCall() { interrupt_->deadlineNs = 0; }

bool MediaSource::timedOut() const { return interrupt_->timedOut; }

bool MediaSource::interruptRequested() const { return interrupt_->requested(); }

bool MediaSource::readGaveUp() const { return interrupt_->readGaveUp; }

const std::optional<PictureSize>& MediaSource::refusedPictureSize() const { return interrupt_->refusedSize; }

int MediaSource::readPacketPastDamage(AVPacket* packet, UnreadableData& unreadable) {
    for (;;) {
        AVIOContext* io = context_->pb;
        const int64_t before = io ? avio_tell(io) : -1;
        const int read = av_read_frame(context_, packet);
        if (read >= 0 || read == AVERROR_EOF || read == AVERROR_EXIT || readGaveUp() || interruptRequested())
            return read;
        // A failing read of the file, or its end, is no damage to read past.
        if (!io || io->error < 0 || avio_feof(io) || avio_tell(io) == before) return read;
        unreadable.note(read);
    }
}

std::string MediaSource::describeUnansweredRead() const {
    return log::format(
        "read of \u201c%s\u201d got no answer within %.1f s \u2014 treating it as a failed read; check "
        "that its drive or network share responds",
        lastComponent(path_).c_str(), double(mediaReadTimeLimit().count()) / 1000);
}

std::string MediaSource::notRespondingText() const {
    const double seconds = double(mediaReadTimeLimit().count()) / 1000;
    if (interrupt_->readsPipe) return silentPipeText(path_, seconds);
    return log::format(
        "\u201c%s\u201d is not responding: a read got no answer within %.0f s. Check that its drive or network share "
        "responds, then load it again.",
        lastComponent(path_).c_str(), seconds);
}

void setMediaReadTimeLimit(std::chrono::milliseconds limit) { gReadTimeLimitMs = limit.count(); }

std::chrono::milliseconds mediaReadTimeLimit() { return std::chrono::milliseconds(gReadTimeLimitMs.load()); }

MediaSource::~MediaSource() { avformat_close_input(&context_); }

std::vector<AVStream*> MediaSource::videoTracks() const {
    std::vector<AVStream*> tracks;
    for (unsigned i = 0; i < context_->nb_streams; ++i) {
        AVStream* stream = context_->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            tracks.push_back(stream);
    }
    return tracks;
}

std::vector<AVStream*> MediaSource::audioTracks() const {
    std::vector<AVStream*> tracks;
    for (unsigned i = 0; i < context_->nb_streams; ++i)
        if (context_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) tracks.push_back(context_->streams[i]);
    return tracks;
}

std::vector<AVStream*> MediaSource::timecodeTracks() const {
    std::vector<AVStream*> tracks;
    for (unsigned i = 0; i < context_->nb_streams; ++i)
        if (context_->streams[i]->codecpar->codec_tag == kTimecodeTag) tracks.push_back(context_->streams[i]);
    return tracks;
}

double MediaSource::durationSeconds() const {
    if (context_->duration == AV_NOPTS_VALUE) return std::nan("");
    return double(context_->duration) / AV_TIME_BASE;
}

double streamDurationSeconds(const AVStream* stream) {
    if (!stream || stream->duration == AV_NOPTS_VALUE) return std::nan("");
    return double(stream->duration) * av_q2d(stream->time_base);
}

}  // namespace orvelo::engine
