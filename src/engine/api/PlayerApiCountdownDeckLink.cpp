// The C interface of the countdown's DeckLink output: at most one in the process, started,
// fed and stopped from any thread under one lock.

#include <mutex>
#include <string>
#include <utility>

#include "engine/base/CTextFields.h"
#include "engine/output/decklink/CountdownDeckLinkOutput.h"
#include "engine/player_api.h"
#include "log/Log.h"

using orvelo::engine::CountdownDeckLinkOutput;

namespace {

// Holds the process-wide countdown output behind C calls that share one mutex, so a picture can't
// reach an output while another thread is stopping it. A start creates the output and keeps its
// pointer in gCountdownOutput; updates then pass pictures to it, and a stop takes the pointer away
// and shuts the output down. A non-null pointer is the only sign here that the output runs.
constexpr const char* kCountdownDeckLinkTag = "CD-BMD";

std::mutex gCountdownOutputMutex;
CountdownDeckLinkOutput* gCountdownOutput = nullptr;

}  // namespace

extern "C" {

bool zk_cd_bmd_start(int64_t persistent_id, bool use5994, char* error_buffer, int error_buffer_length) {
    std::lock_guard lock(gCountdownOutputMutex);
    const bool bufferUsable = error_buffer != nullptr && error_buffer_length >= 1;
    if (bufferUsable) error_buffer[0] = '\0';
    // A start while the output runs succeeds without looking at the device or rate, so new values
    // take effect only after a stop.
    if (gCountdownOutput != nullptr) return true;
    std::string failure;
    gCountdownOutput = CountdownDeckLinkOutput::start(persistent_id, use5994, failure);
    if (gCountdownOutput == nullptr) {
        orvelo::log::error(kCountdownDeckLinkTag, failure);
        if (bufferUsable) orvelo::engine::copyTruncated(failure, error_buffer, size_t(error_buffer_length));
        return false;
    }
    orvelo::log::line(kCountdownDeckLinkTag,
                      orvelo::log::format("countdown output running on DeckLink pid=%lld (1080p%s BGRA)",
                                          static_cast<long long>(persistent_id), use5994 ? "59.94" : "29.97"));
    return true;
}

void zk_cd_bmd_update_frame(const uint8_t* bgra, int width, int height) {
    std::lock_guard lock(gCountdownOutputMutex);
    // A picture of another size is dropped silently: updatePicture gets the pointer alone and
    // can't tell how many bytes lie behind it.
    if (gCountdownOutput == nullptr || bgra == nullptr || width != CountdownDeckLinkOutput::kWidth ||
        height != CountdownDeckLinkOutput::kHeight)
        return;
    gCountdownOutput->updatePicture(bgra);
}

void zk_cd_bmd_stop(void) {
    std::lock_guard lock(gCountdownOutputMutex);
    if (gCountdownOutput == nullptr) return;
    // The global is cleared before stop() runs, and the lock is held until it returns, so a start
    // from another thread waits for the shutdown to end.
    std::exchange(gCountdownOutput, nullptr)->stop();
    orvelo::log::line(kCountdownDeckLinkTag, "countdown output stopped");
}

}  // extern "C"
