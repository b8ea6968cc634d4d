#pragma once

// The source movie's demuxer, read through MediaIo rather than FFmpeg's file protocol: the
// operator's cancel ends any wait on the source within a few milliseconds, and a source that
// gives nothing for the time limit (a FIFO nobody writes, a network share that stopped
// answering) fails with a text that names it, instead of holding the run for good. A device
// (/dev/zero, whose data never ends) is refused at once, and pictures larger than the
// decoders hold are named with their size.

extern "C" {
#include <libavformat/avformat.h>
}

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <variant>

#include "mediaio/MediaIo.h"
#include "mediaio/PictureSizeRefusals.h"

namespace orvelo {

class TranscodeSource {
public:
    // Opens `path` and probes its streams. The failure's text when it cannot; after a cancel
    // the caller goes by the flag, not by the text.
    static std::variant<std::unique_ptr<TranscodeSource>, QString> open(const QString& path,
                                                                        const std::atomic<bool>& cancelRequested,
                                                                        std::chrono::milliseconds readTimeLimit);
    ~TranscodeSource();
    TranscodeSource(const TranscodeSource&) = delete;
    TranscodeSource& operator=(const TranscodeSource&) = delete;

    AVFormatContext& context() const { return *context_; }

    // What to tell the operator of the source's failure `code`, `fallback` when FFmpeg has no
    // words for it.
    QString failureText(int code, const QString& fallback) const;

    // Why `picture`, a track of this source, is too large to transcode; none when its decoder
    // holds its pictures.
    std::optional<QString> oversizedText(const AVStream& picture) const;

private:
    TranscodeSource(QString path, const std::atomic<bool>& cancelRequested, std::chrono::milliseconds readTimeLimit);
    int readVerdict(std::chrono::steady_clock::time_point readStarted);
    QString tooLargeText(PictureSize size) const;

    const QString path_;
    const std::atomic<bool>& cancelRequested_;
    const std::chrono::milliseconds readTimeLimit_;
    std::atomic<bool> timedOut_{false};
    // The picture size the decoders refused while the source was opened and probed.
    std::optional<PictureSize> refusedSize_;
    std::unique_ptr<MediaIo> io_;
    AVFormatContext* context_ = nullptr;
};

}  // namespace orvelo
