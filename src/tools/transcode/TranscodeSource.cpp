/*
 * Opens a movie with FFmpeg's demuxer on top of a MediaIo reader and words its failures for the
 * operator. open() sets up the reader first, then lends its context to the demuxer, which probes
 * the streams. The reader is given readVerdict() to ask about a read, and a timeout it finds there
 * is remembered for failureText(). A picture size refused during the probe is kept in the same way
 * for oversizedText().
 */
#include "tools/transcode/TranscodeSource.h"

#include "tools/transcode/FfmpegPointers.h"

#include <QFile>

#include <cerrno>

namespace orvelo {

namespace {

// A result of 1 makes FFmpeg give up what it is doing. opaque is the address of the cancel flag,
// as set in open().
int cancelWhenAsked(void* opaque) {
    return static_cast<const std::atomic<bool>*>(opaque)->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

TranscodeSource::TranscodeSource(QString path, const std::atomic<bool>& cancelRequested,
                                 std::chrono::milliseconds readTimeLimit)
    : path_(std::move(path)), cancelRequested_(cancelRequested), readTimeLimit_(readTimeLimit) {}

// Also runs when open() gives up half way, where context_ or io_ may still be null; both steps
// accept that.
TranscodeSource::~TranscodeSource() {
    // The demuxer goes before the reads it runs on.
    avformat_close_input(&context_);
    io_.reset();
}

std::variant<std::unique_ptr<TranscodeSource>, QString> TranscodeSource::open(const QString& path,
                                                                              const std::atomic<bool>& cancelRequested,
                                                                              std::chrono::milliseconds readTimeLimit) {
    const QString failed = QStringLiteral("reader failed to start");
    std::unique_ptr<TranscodeSource> source(new TranscodeSource(path, cancelRequested, readTimeLimit));
    // The readers name a size they refuse only in their messages.
    const PictureSizeRefusals sizeRefusals;
    const QByteArray encoded = QFile::encodeName(path);
    int result = 0;
    // The reader's callback may keep this raw pointer: the source owns the reader, and handing on
    // the unique_ptr does not move the object.
    TranscodeSource* self = source.get();
    source->io_ = MediaIo::open(
        encoded.toStdString(),
        [self](std::chrono::steady_clock::time_point readStarted) { return self->readVerdict(readStarted); }, result);
    if (!source->io_) return source->failureText(result, failed);
    source->context_ = avformat_alloc_context();
    if (!source->context_) return source->failureText(AVERROR(ENOMEM), failed);
    // FFmpeg's own loops (the stream probe's decoding) ask this between their steps.
    source->context_->interrupt_callback.callback = cancelWhenAsked;
    // The cast only fits FFmpeg's void pointer; the callback just loads the flag, which must
    // outlive the source.
    source->context_->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&cancelRequested);
    source->context_->pb = source->io_->context();
    // With this flag avformat_close_input leaves pb alone, so io_ stays its sole owner.
    source->context_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure FFmpeg frees the context and nulls the pointer.
    result = avformat_open_input(&source->context_, encoded.constData(), nullptr, nullptr);
    if (result >= 0) result = avformat_find_stream_info(source->context_, nullptr);
    // Kept on success too, since a probe can pass although one track's pictures were refused.
    source->refusedSize_ = sizeRefusals.first();
    if (result < 0 && source->refusedSize_) return source->tooLargeText(*source->refusedSize_);
    if (result < 0) return source->failureText(result, failed);
    return source;
}

// The cancel is checked first, so a cancelled read is not recorded as a timeout. With a limit of
// 5000 ms, a read 5000 ms old may go on and one of 5001 ms fails.
int TranscodeSource::readVerdict(std::chrono::steady_clock::time_point readStarted) {
    if (cancelRequested_.load(std::memory_order_relaxed)) return AVERROR_EXIT;
    if (std::chrono::steady_clock::now() - readStarted <= readTimeLimit_) return 0;
    timedOut_.store(true, std::memory_order_relaxed);
    return AVERROR(ETIMEDOUT);
}

QString TranscodeSource::failureText(int code, const QString& fallback) const {
    if (code == MediaIo::kDeviceRefused)
        return QStringLiteral(
                   "\u201c%1\u201d is not a media file but a device, whose data never ends. Transcode the media file "
                   "itself.")
            .arg(path_);
    // The flag decides here and not the code, so a timeout is named whatever error came back.
    if (!timedOut_.load(std::memory_order_relaxed)) return errorText(code, fallback);
    // Counted as a double to keep fractions: 1500 ms is shown as 1.5 and 10000 ms as 10.
    const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(readTimeLimit_).count();
    const QString text =
        io_ && io_->readsPipe()
            ? QStringLiteral(
                  "\u201c%1\u201d is not responding: nothing was written to the pipe for %2 s. Start the "
                  "program that writes it, then transcode it again.")
            : QStringLiteral(
                  "\u201c%1\u201d is not responding: nothing could be read from it for %2 s. Check that "
                  "the drive or network share it is on is connected, then transcode it again.");
    return text.arg(path_).arg(seconds, 0, 'g', 3);
}

std::optional<QString> TranscodeSource::oversizedText(const AVStream& picture) const {
    // A decoder that refused the size leaves the track without one, or with the one refused.
    const AVCodecParameters& claimed = *picture.codecpar;
    // With 20000 × 20000 refused, a track of 1920 × 1080 gets no text, while one without a size is
    // taken to be the refused one.
    const bool described = claimed.width > 0 && claimed.height > 0;
    if (!refusedSize_ || (described && (unsigned(claimed.width) != refusedSize_->width ||
                                        unsigned(claimed.height) != refusedSize_->height)))
        return std::nullopt;
    return tooLargeText(*refusedSize_);
}

QString TranscodeSource::tooLargeText(PictureSize size) const {
    return QStringLiteral(
               "\u201c%1\u201d is too large to transcode: its pictures are %2 \u00d7 %3 pixels, and ORVELO transcodes "
               "pictures of up to about %4 \u00d7 %4. Scale it down with another program, or replace it.")
        .arg(path_)
        .arg(size.width)
        .arg(size.height)
        .arg(kLargestDecodableSide);
}

}  // namespace orvelo
