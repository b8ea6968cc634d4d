// The AJA sink's frame writers, its pacing, a card that stops taking frames and the
// status the engine polls.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <tuple>

#include "engine/base/EngineClock.h"
#include "engine/base/FourCC.h"
#include "engine/base/PixelBuffer.h"
#include "engine/output/AudioChannelRepack.h"
#include "engine/output/aja/AJADeviceSink.h"
#include "log/Log.h"

namespace orvelo::engine {

using namespace devices::aja;

namespace {

// Takes the engine's pictures and audio to the card and tells the engine how that goes. A writer
// thread waits in waitForNextFrameTime, then writeFrame brings picture, audio and timecode into
// the card's layout and hands them to transferTimed, which the idle writer uses too. That step
// feeds the stall watch and the I/O diagnostics, and the writers pass its outcome to the meter
// behind the observed figures. A stall is judged on the card's own clock, built from its interrupt
// count, and turns isReady false while transfers go on being tried.
double millisecondsSince(int64_t startNs) { return double(engineClockNs() - startNs) / 1e6; }

constexpr const char* kAjaStalledText =
    "The AJA card takes no frames: every transfer to it fails \u2014 check the card and its driver, then choose "
    "the output again in Settings \u2192 Output";

std::string referenceLabel(AjaReferenceSource source) {
    switch (source) {
    case AjaReferenceSource::External: return "External";
    case AjaReferenceSource::Input1: return "SDI 1";
    case AjaReferenceSource::Input2: return "SDI 2";
    case AjaReferenceSource::Input3: return "SDI 3";
    case AjaReferenceSource::Input4: return "SDI 4";
    case AjaReferenceSource::Input5: return "SDI 5";
    case AjaReferenceSource::Input6: return "SDI 6";
    case AjaReferenceSource::Input7: return "SDI 7";
    case AjaReferenceSource::Input8: return "SDI 8";
    default: return "?";
    }
}

}  // namespace

// Not a plain getter: stalled() may ask the driver and may log the stall, so polling this is one
// way the report gets out.
bool AJADeviceSink::isReady() const { return opened_.load() && configured_.load() && !stalled(); }

bool AJADeviceSink::isStalled() const { return opened_.load() && configured_.load() && stalled(); }

// While the card is stalled its text hides lastError_, which shows again once a transfer succeeds.
std::string AJADeviceSink::lastError() const { return isStalled() ? kAjaStalledText : lastError_; }

// Interrupts times frame length: 1500 interrupts of 40,000,000 ns make 60 s. Empty when the frame
// length isn't set, there is no card or the count can't be read.
std::optional<int64_t> AJADeviceSink::cardClockNs() const {
    const int64_t frameNs = cardFrameNs_.load();
    if (frameNs <= 0 || !card_) return std::nullopt;
    const std::optional<uint64_t> interrupts = card_->outputVerticalInterruptCount(channel_);
    if (!interrupts) return std::nullopt;
    return int64_t(*interrupts) * frameNs;
}

bool AJADeviceSink::stalled() const {
    // With no failure owed the driver isn't asked at all, which keeps polling cheap on a healthy
    // output.
    if (!stallWatch_.owes()) return false;
    const std::optional<int64_t> now = cardClockNs();
    // Without a card clock no stall can be judged, so the card counts as not stalled.
    if (!now) return false;
    if (stallWatch_.claimReport(*now)) log::error("AJA-SINK", std::string("ERROR: ") + kAjaStalledText);
    return stallWatch_.stalledAt(*now);
}

// Leaves stalled() out on purpose of recovery: transfers must still reach a stalled card, since
// only a successful one settles the stall watch.
bool AJADeviceSink::canTransfer() const {
    return opened_.load() && configured_.load() && acRunning_.load() && card_ && card_->isDeviceReady();
}

void AJADeviceSink::waitForNextFrameTime() {
    if (!configured_.load() || !card_) {
        fallbackPacer_.pace(fallbackFps_);
        return;
    }
    const int64_t startNs = engineClockNs();
    const bool answered = card_->waitForOutputFieldId(0, channel_);
    // alignedPlayDeadlineWallNs builds its frame grid on this time, so a wait that saw no
    // interrupt must not move it.
    if (answered) lastInterruptWallNs_ = wallClockNs();
    // Noted before any software pacing, so the logged wait is the card's alone.
    noteWaitInIoDiag(millisecondsSince(startNs), answered);
    // A card that is gone answers at once; pacing in software keeps the writer threads
    // from spinning on it until the engine notices.
    if (!answered) fallbackPacer_.pace(fallbackFps_);
}

// Drop-frame counting applies to 59.94 and 29.97 only; 23.98 counts like 24. Both the frame and
// the idle writer stamp with this format.
AjaTimecodeFormat AJADeviceSink::timecodeFormat() const {
    switch (frameRateOf(videoFormat_)) {
    case AjaFrameRate::R6000: return AjaTimecodeFormat::Fps60;
    case AjaFrameRate::R5994: return AjaTimecodeFormat::Fps60Drop;
    case AjaFrameRate::R3000: return AjaTimecodeFormat::Fps30;
    case AjaFrameRate::R2997: return AjaTimecodeFormat::Fps30Drop;
    case AjaFrameRate::R2500: return AjaTimecodeFormat::Fps25;
    case AjaFrameRate::R2400:
    case AjaFrameRate::R2398: return AjaTimecodeFormat::Fps24;
    case AjaFrameRate::R5000: return AjaTimecodeFormat::Fps50;
    default: return AjaTimecodeFormat::Fps30;
    }
}

// The result points either at the caller's audio or into repackedAudio_, so it holds only until
// the next call. A channel count of zero or less, or one not below kSinkAudioChannels, passes the
// block through unchanged.
std::pair<const uint8_t*, uint32_t> AJADeviceSink::audioForCard(const uint8_t* audio, size_t audioBytes) {
    if (!audio || audioBytes == 0) return {nullptr, 0};
    if (audioChannels_ <= 0 || audioChannels_ >= kSinkAudioChannels) return {audio, uint32_t(audioBytes)};
    const size_t bytes = repackedAudioBytes(audioBytes, audioChannels_);
    // Grows to the largest block seen, so a running output repacks without allocating.
    if (repackedAudio_.size() < bytes) repackedAudio_.resize(bytes);
    // The length comes from the repacking, not from the buffer, which may be larger after an
    // earlier, longer block.
    return {repackedAudio_.data(),
            uint32_t(repackAudioChannels(audio, audioBytes, audioChannels_, repackedAudio_.data()))};
}

// The scaled picture stays owned by the sink and is overwritten by the next call. Its buffer is
// made anew only when the size changes; a failed allocation or scaling gives null, and writeFrame
// then fails.
const PixelBuffer* AJADeviceSink::fittedToCard(const PixelBuffer& picture, int32_t width, int32_t height) {
    if (!fitted_ || fitted_->width() != width || fitted_->height() != height)
        fitted_ = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, width, height));
    if (!fitted_ || !fitScaler_.scaleInto(picture, *fitted_)) return nullptr;
    return fitted_.get();
}

// Returns the picture's own bytes or the staging area, so the pointer holds only while the picture
// lives and until the next call.
const uint8_t* AJADeviceSink::videoForCard(const PixelBuffer& picture) {
    const uint32_t size = videoWriteSize(videoFormat_, frameBufferFormat_);
    const int displayLines = displayHeight(videoFormat_);
    if (size == 0 || displayLines <= 0) return nullptr;
    // Copied row by row, a smaller picture would sit in the frame's corner over whatever
    // the rows around it held before; a larger one is cut to the frame as it is.
    const int displayColumns = displayWidth(videoFormat_);
    // Being short in one direction is enough. The fitted picture has exactly the display size, so
    // the call below doesn't come back here and recurses just once.
    if (picture.pixelFormat() == kPixelFormatV210 &&
        (picture.width() < displayColumns || picture.height() < displayLines)) {
        const PixelBuffer* fitted = fittedToCard(picture, displayColumns, displayLines);
        return fitted != nullptr ? videoForCard(*fitted) : nullptr;
    }
    const uint32_t rowBytes = videoActiveSize(videoFormat_, frameBufferFormat_) / uint32_t(displayLines);
    // The size is rounded up to whole 32-bit words, so 10 bytes would take 3, and the area starts
    // zeroed. If the allocation fails stagingBytes_ becomes 0, and the next frame tries again.
    if (stagingBytes_ != size) {
        staging_.reset(new (std::nothrow) uint32_t[(size + 3) / 4]());
        stagingBytes_ = staging_ ? size : 0;
        if (!staging_) return nullptr;
    }
    // Sent without a copy only if stride and line count match and the picture holds all the bytes
    // the transfer will read; a shorter buffer would be read past its end.
    if (picture.bytesPerRow() == rowBytes && picture.height() == displayLines && picture.dataSize() >= size)
        return picture.data();
    // Rows the picture lacks keep what the staging area held before.
    auto* staging = reinterpret_cast<uint8_t*>(staging_.get());
    const int32_t rows = std::min(picture.height(), displayLines);
    // The shorter row length bounds the copy, so neither the picture's row nor the staging row is
    // overrun.
    const size_t rowCopy = std::min<size_t>(picture.bytesPerRow(), rowBytes);
    for (int32_t row = 0; row < rows; ++row) std::memcpy(staging + size_t(row) * rowBytes, picture.row(row), rowCopy);
    return staging;
}

// False means the card did not take this frame. The transfer carries pointers, not copies, so
// picture and audio must stay alive until the call returns.
bool AJADeviceSink::writeFrame(const PixelBuffer* picture, const uint8_t* audio, size_t audioBytes) {
    if (!picture || !canTransfer()) return false;
    const uint8_t* video = videoForCard(*picture);
    if (!video) return false;

    AjaTransfer transfer;
    transfer.video = video;
    transfer.videoBytes = videoWriteSize(videoFormat_, frameBufferFormat_);
    std::tie(transfer.audio, transfer.audioBytes) = audioForCard(audio, audioBytes);
    const AjaTimecodeFormat format = timecodeFormat();
    AjaTimecode sdi;
    AjaTimecode ltc;
    {
        // The mutex of the idle content also guards both timecodes. They are copied out so that a
        // setter can't change them halfway and the lock isn't held during the transfer.
        std::lock_guard lock(idleMutex_);
        sdi = sdiTimecode_;
        ltc = analogLtc_;
    }
    if (sdiTimecodeEmbed_ && (tcIndex_ != AjaTimecodeIndex::Invalid || tcIndexLtc_ != AjaTimecodeIndex::Invalid))
        transfer.setAllOutputTimecodes(makeRp188(sdi, format));
    // Sent even with SDI embedding off, and set last so that Ltc1 carries the analog value.
    transfer.setTimecode(AjaTimecodeIndex::Ltc1, makeRp188(ltc, format));

    const TransferOutcome outcome = transferTimed(transfer, false);
    if (!outcome.ok) {
        // Once per run of failures: a card that refuses every frame is reported as stalled.
        if (outcome.firstFailure) log::error("AJA-SINK", "AutoCirculateTransfer failed");
        // transferTimed reads the status only after a success, so a failure needs its own read
        // here.
        meter_.noteFailedTransfer(card_->autoCirculateStatus(channel_));
        return false;
    }
    const double now = engineClockSeconds();
    meter_.recordFramePaced(now);
    if (outcome.status) meter_.noteFrameStatus(*outcome.status, now);
    return true;
}

// The caller must have passed canTransfer(), as card_ is used unchecked.
AJADeviceSink::TransferOutcome AJADeviceSink::transferTimed(const AjaTransfer& transfer, bool idle) {
    TransferOutcome outcome;
    const int64_t startNs = engineClockNs();
    outcome.ok = card_->autoCirculateTransfer(channel_, transfer);
    const double transferMs = millisecondsSince(startNs);
    // Runs on each successful transfer, real or idle, so idle frames too can end a stall.
    if (outcome.ok && stallWatch_.caughtUp()) log::line("AJA-SINK", "the card takes frames again");
    if (!outcome.ok) {
        const std::optional<int64_t> now = cardClockNs();
        // With no card clock the watch can't be started, and each failure then counts as the
        // first.
        outcome.firstFailure = !now || stallWatch_.owe(*now);
    }
    double statusMs = 0;
    if (outcome.ok) {
        noteFrameTransferredForWireLog();
        const int64_t statusStartNs = engineClockNs();
        // Timed apart from the transfer, so the diagnostics can tell a slow status read from a
        // slow transfer.
        outcome.status = card_->autoCirculateStatus(channel_);
        statusMs = millisecondsSince(statusStartNs);
    }
    noteTransferInIoDiag(startNs, transferMs, statusMs, outcome.ok, idle, outcome.status);
    return outcome;
}

uint32_t AJADeviceSink::samplesPerVideoFrame(uint64_t frameIndex) const {
    if (videoFormat_ == AjaVideoFormat::Unknown) return 0;
    return audioSamplesPerFrame(frameRateOf(videoFormat_), AjaAudioRate::Rate48k, frameIndex);
}

void AJADeviceSink::setSDITimecodeEmbedEnabled(bool enabled) { sdiTimecodeEmbed_ = enabled; }
bool AJADeviceSink::isSDITimecodeEmbedEnabled() const { return sdiTimecodeEmbed_; }

// The value stays in force until the next call; writeFrame copies it and doesn't use it up.
void AJADeviceSink::setNextFrameTimecode(int hours, int minutes, int seconds, int frames, bool dropFrame) {
    std::lock_guard lock(idleMutex_);
    sdiTimecode_ = {hours, minutes, seconds, frames, dropFrame};
}

// Unlike the SDI timecode, this one also goes out with idle frames.
void AJADeviceSink::setNextFrameAnalogLTC(int hours, int minutes, int seconds, int frames, bool dropFrame) {
    std::lock_guard lock(idleMutex_);
    analogLtc_ = {hours, minutes, seconds, frames, dropFrame};
}

// Every AJA card this sink drives has an LTC output and embeds audio in SDI.
bool AJADeviceSink::supportsAnalogLTCBNC() const { return true; }
bool AJADeviceSink::supportsAnalogBreakoutLTC() const { return true; }
bool AJADeviceSink::supportsSDIEmbeddedAudio() const { return true; }

std::string AJADeviceSink::genlockStatus() const {
    if (!opened_.load() || !card_) return "\u2014";
    const std::optional<AjaReferenceSource> source = card_->reference();
    if (!source) return "Unknown";
    // Must come before the label, as referenceLabel has no name for free run. A chosen source
    // without a detected format is shown as having no signal.
    if (*source == AjaReferenceSource::FreeRun) return "Freerun (no genlock)";
    const std::string label = referenceLabel(*source);
    const AjaVideoFormat format = card_->referenceVideoFormat();
    char text[96];
    if (format != AjaVideoFormat::Unknown)
        std::snprintf(text, sizeof text, "Locked: %s @ %s", label.c_str(), videoFormatName(format).c_str());
    else
        std::snprintf(text, sizeof text, "%s (No signal)", label.c_str());
    return text;
}

// Zero stands for no open card, an unreadable reference, free run or no signal alike.
double AJADeviceSink::genlockFramerate() const {
    if (!opened_.load() || !card_) return 0;
    const std::optional<AjaReferenceSource> source = card_->reference();
    if (!source || *source == AjaReferenceSource::FreeRun) return 0;
    const AjaVideoFormat format = card_->referenceVideoFormat();
    return format == AjaVideoFormat::Unknown ? 0 : framesPerSecond(frameRateOf(format));
}

double AJADeviceSink::observedFPS() const { return meter_.observedFps(); }
double AJADeviceSink::observedSmoothness() const { return meter_.smoothness(); }
uint64_t AJADeviceSink::totalFramesWritten() const { return meter_.totalFramesWritten(); }
uint32_t AJADeviceSink::currentDeviceFrameIndex() const { return uint32_t(meter_.deviceFrameIndex()); }
int32_t AJADeviceSink::deviceBufferLevel() const { return meter_.bufferLevel(); }
int32_t AJADeviceSink::deviceBufferCapacity() const { return meter_.bufferCapacity(); }
uint64_t AJADeviceSink::framesDropped() const { return meter_.framesDropped(); }

// Passes the driver's present drop count to the meter; if the status can't be read, the old
// baseline stays.
void AJADeviceSink::resetDropBaseline() {
    if (!opened_.load() || !configured_.load() || !card_) return;
    if (const auto status = card_->autoCirculateStatus(channel_)) meter_.resetDropBaseline(status->framesDropped);
}

void AJADeviceSink::suppressDropReportingForFrames(int n) { meter_.suppressDropReportingForFrames(n); }
void AJADeviceSink::armFpsWarmupFrames(int n) { meter_.armFpsWarmupFrames(n); }

}  // namespace orvelo::engine
