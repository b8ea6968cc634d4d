/*
 * Runs each picture through one swscale context, kept between calls and rebuilt only when the
 * source's size or format changes. The target's are not compared, so they must stay the same for
 * the scaler's lifetime.
 */
#include "tools/transcode/PictureScaler.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace orvelo {

bool PictureScaler::scale(const AVFrame& source, AVFrame& target) {
    // A stream may change its pictures' size or format part way.
    if (!scaler_ || source.width != sourceWidth_ || source.height != sourceHeight_ || source.format != sourceFormat_) {
        scaler_.reset(sws_alloc_context());
        if (!scaler_) return false;
        SwsContext* scaler = scaler_.get();
        av_opt_set_int(scaler, "srcw", source.width, 0);
        av_opt_set_int(scaler, "srch", source.height, 0);
        av_opt_set_int(scaler, "src_format", source.format, 0);
        av_opt_set_int(scaler, "dstw", target.width, 0);
        av_opt_set_int(scaler, "dsth", target.height, 0);
        av_opt_set_int(scaler, "dst_format", target.format, 0);
        av_opt_set_int(scaler, "sws_flags", SWS_BICUBIC, 0);
        // Zero lets swscale choose the thread count; like the other options, it must be set before
        // sws_init_context.
        av_opt_set_int(scaler, "threads", 0, 0);
        if (sws_init_context(scaler, nullptr, nullptr) < 0) {
            // A context left here uninitialized could be used by a later picture matching the
            // previously recorded size.
            scaler_.reset();
            return false;
        }
        sourceWidth_ = source.width;
        sourceHeight_ = source.height;
        sourceFormat_ = source.format;
    }
    return sws_scale_frame(scaler_.get(), &target, &source) >= 0;
}

}  // namespace orvelo
