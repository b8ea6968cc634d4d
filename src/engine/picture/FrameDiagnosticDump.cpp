/*
 * Writes up to two files per frame, on the calling thread: a reduced luma picture for v210 and the
 * audio bytes as they are. The running count leads each name, so a sorted listing follows the
 * order of the dumps. It advances even when a frame yields no file.
 */
#include "engine/picture/FrameDiagnosticDump.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/base/FourCC.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

char letterFor(DecodedFrame::Kind kind, bool inWindow) {
    // The window outranks the kind: a loop restart inside a window is marked W, not L.
    if (inWindow) return 'W';
    if (kind == DecodedFrame::Kind::AfterSeek) return 'S';
    if (kind == DecodedFrame::Kind::LoopRestart) return 'L';
    return 'N';
}

// Every fourth row's first luma sample of each six-pixel group, 10-bit, most significant
// byte first: enough to see which picture, and how far blended, a frame shows.
void writeLumaPicture(const std::string& path, const PixelBuffer& picture) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    const auto groups = static_cast<size_t>(picture.width() / 6);
    // Rounded up to match the loop below: 1080 lines give 270 rows, 1082 give 271. Pixels beyond
    // the last whole group of six are left out.
    const auto rows = static_cast<size_t>((picture.height() + 3) / 4);
    // A maximum above 255 tells PGM readers that each sample takes two bytes.
    std::fprintf(file, "P5\n%zu %zu\n1023\n", groups, rows);
    std::vector<uint8_t> samples(groups * 2);
    for (int32_t line = 0; line < picture.height(); line += 4) {
        const auto* words = reinterpret_cast<const uint32_t*>(picture.row(line));
        for (size_t group = 0; group < groups; ++group) {
            // A group is four words, and the first holds its first luma in bits 10 to 19. The
            // black word 0x20010200 gives 64, written as bytes 0x00 0x40.
            const uint32_t luma = (words[group * 4] >> 10) & 0x3FFU;
            samples[group * 2] = static_cast<uint8_t>(luma >> 8);
            samples[group * 2 + 1] = static_cast<uint8_t>(luma & 0xFFU);
        }
        std::fwrite(samples.data(), 1, samples.size(), file);
    }
    std::fclose(file);
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

}  // namespace

const std::string& FrameDiagnosticDump::folderFromEnvironment() {
    static const std::string folder = [] {
        const char* value = std::getenv("ZK_TRANSDIAG");
        // A std::string must not be built from a null pointer, so an unset variable becomes the
        // empty folder that turns dumping off.
        return std::string(value != nullptr ? value : "");
    }();
    return folder;
}

void FrameDiagnosticDump::dump(const DecodedFrame& slot, int64_t frame, const WindowPlace& window) {
    if (!enabled()) return;
    // With the count at 7, frame 120 at place 3 of a 25-frame window is named
    // 000007_W_f120_w3of25.
    const std::string base =
        log::format("%s/%06llu_%c_f%lld_w%lldof%lld", folder_.c_str(), static_cast<unsigned long long>(count_++),
                    letterFor(slot.kind, window.inWindow), static_cast<long long>(frame),
                    static_cast<long long>(window.index), static_cast<long long>(window.frames));
    if (slot.picture && slot.picture->pixelFormat() == kPixelFormatV210) writeLumaPicture(base + ".pgm", *slot.picture);
    if (!slot.audio.empty()) writeBytes(base + ".s32", slot.audio);
}

}  // namespace orvelo::engine
