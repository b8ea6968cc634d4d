#include "tools/transcode/TranscodeSource.h"

#include "tools/transcode/FfmpegPointers.h"

#include <QFile>

#include <cerrno>

namespace orvelo {

namespace {

int cancelWhenAsked(void* opaque) {
    return static_cast<const std::atomic<bool>*>(opaque)->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

TranscodeSource::TranscodeSource(QString path, const std::atomic<bool>& cancelRequested,
                                 std::chrono::milliseconds readTimeLimit)
    : path_(std::move(path)), cancelRequested_(cancelRequested), readTimeLimit_(readTimeLimit) {}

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
    const QByteArray encoded = QFile::encodeName(path);
    int result = 0;
    TranscodeSource* self = source.get();
    source->io_ = MediaIo::open(
        encoded.toStdString(),
        [self](std::chrono::steady_clock::time_point readStarted) { return self->readVerdict(readStarted); }, result);
    if (!source->io_) return source->failureText(result, failed);
    source->context_ = avformat_alloc_context();
    if (!source->context_) return source->failureText(AVERROR(ENOMEM), failed);
    // FFmpeg's own loops (the stream probe's decoding) ask this between their steps.
    source->context_->interrupt_callback.callback = cancelWhenAsked;
    source->context_->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&cancelRequested);
    source->context_->pb = source->io_->context();
    source->context_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure FFmpeg frees the context and nulls the pointer.
    result = avformat_open_input(&source->context_, encoded.constData(), nullptr, nullptr);
    if (result >= 0) result = avformat_find_stream_info(source->context_, nullptr);
    if (result < 0) return source->failureText(result, failed);
    return source;
}

int TranscodeSource::readVerdict(std::chrono::steady_clock::time_point readStarted) {
    if (cancelRequested_.load(std::memory_order_relaxed)) return AVERROR_EXIT;
    if (std::chrono::steady_clock::now() - readStarted <= readTimeLimit_) return 0;
    timedOut_.store(true, std::memory_order_relaxed);
    return AVERROR(ETIMEDOUT);
}

QString TranscodeSource::failureText(int code, const QString& fallback) const {
    if (!timedOut_.load(std::memory_order_relaxed)) return errorText(code, fallback);
    const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(readTimeLimit_).count();
    return QStringLiteral(
               "\u201c%1\u201d is not responding: nothing could be read from it for %2 s. Check that the drive or "
               "network share "
               "it is on is connected, or that the program writing it is running, then transcode it again.")
        .arg(path_)
        .arg(seconds, 0, 'g', 3);
}

}  // namespace orvelo
