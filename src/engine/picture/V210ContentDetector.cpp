/*
 * Judges a v210 picture black or not from three short runs of words taken near the middle of its
 * rows, at a quarter, a half and three quarters of the height. The picture entry point checks the
 * format and hands its rows to the row classifier, which counts words that match a black pattern.
 * The verdict can then be recorded in one atomic state, which logs a line when it changes.
 */
#include "engine/picture/V210ContentDetector.h"

#include <algorithm>
#include <atomic>

#include "engine/base/FourCC.h"
#include "engine/base/PixelBuffer.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr size_t kMinimumRowBytes = 512;
constexpr int32_t kMinimumLines = 8;
constexpr int kWordsPerLine = 64;
constexpr size_t kSampleBytes = kWordsPerLine * 4;
// Of the 3 x 64 sampled words, this many black ones make the picture black, so a
// small logo over black still counts as black.
constexpr int kBlackWordThreshold = 173;

std::atomic<int> gPreviewContent{int(PictureContent::Unknown)};

// Built byte by byte, so the row needs no particular alignment and the host's byte order does not
// matter.
uint32_t littleEndianWord(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

// Legal black (Y 64) and full-range black (Y 0), both with Cb and Cr at 512.
bool isBlackWord(uint32_t word) {
    // Two patterns per black level cover a whole group, because Cb and Cr are equal: one for
    // chroma, luma, chroma and one for luma, chroma, luma. Legal black gives 512 | 64 << 10 | 512
    // << 20 = 0x20010200.
    return word == 0x20010200u || word == 0x04080040u || word == 0x20000200u || word == 0x00080000u;
}

}  // namespace

const char* pictureContentName(PictureContent content) {
    switch (content) {
    case PictureContent::Black: return "BLACK";
    case PictureContent::Content: return "CONTENT";
    case PictureContent::Unknown: break;
    }
    return "start";
}

PictureContent classifyV210Picture(const PixelBuffer* picture) {
    if (picture == nullptr || picture->pixelFormat() != kPixelFormatV210) return PictureContent::Unknown;
    return classifyV210Rows(picture->data(), picture->bytesPerRow(), picture->height());
}

PictureContent classifyV210Rows(const uint8_t* pixels, size_t rowBytes, int32_t height) {
    if (pixels == nullptr || rowBytes < kMinimumRowBytes || height < kMinimumLines) return PictureContent::Unknown;

    // Rounded down to a whole word so that the fields line up with the patterns; rows of 5120
    // bytes start at byte 2560.
    const size_t start = std::min(rowBytes / 2 / 4 * 4, rowBytes - kSampleBytes);
    int blackWords = 0;
    for (int quarter = 1; quarter <= 3; ++quarter) {
        // A height of 1080 samples rows 270, 540 and 810.
        const uint8_t* words = pixels + size_t(quarter * height / 4) * rowBytes + start;
        for (int index = 0; index < kWordsPerLine; ++index)
            if (isBlackWord(littleEndianWord(words + index * 4))) ++blackWords;
    }
    return blackWords < kBlackWordThreshold ? PictureContent::Content : PictureContent::Black;
}

void notePreviewContent(PictureContent content) {
    if (content == PictureContent::Unknown) return;
    // The exchange stores and fetches in one step, so two threads noting the same change cannot
    // both log it.
    const auto previous = PictureContent(gPreviewContent.exchange(int(content)));
    if (previous == content) return;
    log::line("WIRE-PREVIEW", log::format("%s -> %s", pictureContentName(previous), pictureContentName(content)));
}

PictureContent previewContent() { return PictureContent(gPreviewContent.load()); }

}  // namespace orvelo::engine
