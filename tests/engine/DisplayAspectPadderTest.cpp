// Pictures padded for the external display: where the bars go for SD, anamorphic and
// square-pixel pictures, the black in them, the picture rows copied between them, the
// last v210 group of a width that is not a multiple of six, what is shown unpadded, the
// canvas limits, the pool's layout reports and the settings switch.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/EngineSettings.h"
#include "engine/base/FourCC.h"
#include "engine/output/display/DisplayAspectPadder.h"
#include "engine/player_api.h"

namespace orvelo::engine {
namespace {

// Sixteen bytes make one v210 group of six pixels, the smallest unit that can be compared or
// repeated along a row.
constexpr uint8_t kV210Black[16] = {0x00, 0x02, 0x01, 0x20, 0x40, 0x00, 0x08, 0x04,
                                    0x00, 0x02, 0x01, 0x20, 0x40, 0x00, 0x08, 0x04};
constexpr uint8_t kBgraBlack[4] = {0x00, 0x00, 0x00, 0xFF};

// v210 rounds up to whole groups: 720 pixels give 120 groups and 1920 bytes, 1000 pixels give 167
// groups and 2672 bytes. This counts picture bytes without any padding a buffer may have at the
// end of its rows.
size_t rowBytes(uint32_t format, int32_t pixels) {
    return format == kPixelFormatV210 ? size_t(pixels + 5) / 6 * 16 : size_t(pixels) * 4;
}

// A picture whose bytes differ from black and from row to row, with its pixel aspect.
RetainedPixelBuffer picture(uint32_t format, int32_t width, int32_t height, int32_t aspectH = 1, int32_t aspectV = 1) {
    RetainedPixelBuffer frame = RetainedPixelBuffer::adopt(PixelBuffer::create(format, width, height));
    for (int32_t line = 0; line < height; ++line)
        for (size_t byte = 0; byte < frame->bytesPerRow(); ++byte)
            frame->row(line)[byte] = uint8_t(0x11 + line + byte % 13);
    PixelBufferAttachments attachments;
    // Set so that a test can see the colour matrix arrive on the canvas.
    attachments.yCbCrMatrix = YCbCrMatrix::ItuR601;
    attachments.pixelAspectHorizontal = aspectH;
    attachments.pixelAspectVertical = aspectV;
    frame->setAttachments(attachments);
    return frame;
}

// Test names may not contain spaces or punctuation, so "PAL 16:15 in BGRA" becomes PAL1615inBGRA.
// Case names must still differ once stripped this way.
std::string caseName(const char* text) {
    std::string name;
    for (; *text != 0; ++text)
        if (std::isalnum(static_cast<unsigned char>(*text))) name += *text;
    return name;
}

// The count must be a multiple of the pattern size, since whole patterns are compared; counts from
// rowBytes are. A count of zero, as for a bar that does not exist, passes.
bool bytesAreBlack(uint32_t format, const uint8_t* bytes, size_t count) {
    const uint8_t* pattern = format == kPixelFormatV210 ? kV210Black : kBgraBlack;
    const size_t patternBytes = format == kPixelFormatV210 ? 16 : 4;
    for (size_t offset = 0; offset < count; offset += patternBytes)
        if (std::memcmp(bytes + offset, pattern, patternBytes) != 0) return false;
    return true;
}

// Every canvas row: black bars around the frame's rows, copied whole (but for a v210
// tail group, checked on its own), at the place the bars leave.
void expectFrameBetweenBlackBars(const PixelBuffer& frame, const PixelBuffer& canvas, int32_t leftBar, int32_t topBar) {
    const uint32_t format = frame.pixelFormat();
    const size_t canvasBytes = rowBytes(format, canvas.width());
    // Holds for v210 because the left bars in the table are multiples of six, so the picture
    // starts on a group boundary.
    const size_t leftBytes = rowBytes(format, leftBar);
    const size_t pictureBytes = rowBytes(format, frame.width());
    // A partly used last group is altered on the canvas and cannot match the frame: for 1000
    // pixels, 2656 of the 2672 bytes are compared.
    const size_t comparedBytes =
        format == kPixelFormatV210 && frame.width() % 6 != 0 ? pictureBytes - 16 : pictureBytes;
    for (int32_t line = 0; line < canvas.height(); ++line) {
        const uint8_t* row = canvas.row(line);
        // Negative in the top bar and at least the frame's height in the bottom bar, so one
        // condition finds both.
        const int32_t frameLine = line - topBar;
        if (frameLine < 0 || frameLine >= frame.height()) {
            ASSERT_TRUE(bytesAreBlack(format, row, canvasBytes)) << "bar row " << line;
            continue;
        }
        ASSERT_TRUE(bytesAreBlack(format, row, leftBytes)) << "left bar of row " << line;
        ASSERT_EQ(std::memcmp(row + leftBytes, frame.row(frameLine), comparedBytes), 0) << "picture in row " << line;
        // The right bar starts after the picture's last whole group. For the 1000-pixel frame on a
        // 1768-pixel canvas that leaves 295 - 64 - 167 = 64 groups.
        ASSERT_TRUE(bytesAreBlack(format, row + leftBytes + pictureBytes, canvasBytes - leftBytes - pictureBytes))
            << "right bar of row " << line;
    }
}

// The target is the screen, the canvas is the expected result. The canvas keeps the frame's pixel
// aspect and grows along one axis by twice the bar: PAL 720 x 576 at 16:15 shows as 768 x 576, a
// 16:9 screen needs 1024 x 576, and 1024 x 15 / 16 = 960 stored pixels, so 120 on either side.
struct PaddedCase {
    const char* name;
    uint32_t format;
    int32_t width, height, aspectH, aspectV;
    int32_t targetWidth, targetHeight;
    // Bars are rounded down, for v210 side bars to a multiple of six. A 1000 x 1000 frame on a
    // 16:9 screen would want 388.9 pixels on either side and gets 384, which makes the canvas 1768
    // wide instead of 1777.
    int32_t canvasWidth, canvasHeight, leftBar, topBar;
};

// Bars worked out by hand from the display aspects.
const PaddedCase kPaddedCases[] = {
    {"4:3 NTSC (10:11) pillarboxed in HD", kPixelFormatV210, 720, 480, 10, 11, 1920, 1080, 936, 480, 108, 0},
    {"16:9 NTSC (40:33) letterboxed in HD", kPixelFormatV210, 720, 480, 40, 33, 1920, 1080, 720, 490, 0, 5},
    {"PAL 16:15 pillarboxed in HD", kPixelFormatV210, 720, 576, 16, 15, 1920, 1080, 960, 576, 120, 0},
    {"PAL 16:15 in BGRA", kPixelFormatBGRA, 720, 576, 16, 15, 1920, 1080, 960, 576, 120, 0},
    {"square 1440 x 1080 pillarboxed in HD", kPixelFormatV210, 1440, 1080, 1, 1, 1920, 1080, 1920, 1080, 240, 0},
    {"anamorphic 1440 x 1080 letterboxed on a 4:3 screen", kPixelFormatV210, 1440, 1080, 4, 3, 1024, 768, 1440, 1440, 0,
     180},
    {"width not a multiple of six", kPixelFormatV210, 1000, 1000, 1, 1, 1920, 1080, 1768, 1000, 384, 0},
    {"BGRA letterboxed", kPixelFormatBGRA, 1920, 1080, 1, 1, 1024, 768, 1920, 1440, 0, 180},
};

// Adds nothing to the base; it gives this table its own suite name, apart from the unpadded cases
// that use another parameter type.
class DisplayAspectPadderPadding : public testing::TestWithParam<PaddedCase> {};

TEST_P(DisplayAspectPadderPadding, PutsTheFrameBetweenBlackBarsOnACanvasOfTheScreensAspect) {
    const PaddedCase& c = GetParam();
    RetainedPixelBuffer frame = picture(c.format, c.width, c.height, c.aspectH, c.aspectV);
    DisplayAspectPadder padder;

    RetainedPixelBuffer canvas = padder.copyPadded(frame.get(), c.targetWidth, c.targetHeight);

    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->pixelFormat(), c.format);
    EXPECT_EQ(canvas->width(), c.canvasWidth);
    EXPECT_EQ(canvas->height(), c.canvasHeight);
    expectFrameBetweenBlackBars(*frame, *canvas, c.leftBar, c.topBar);
    EXPECT_EQ(canvas->attachments().yCbCrMatrix, YCbCrMatrix::ItuR601);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DisplayAspectPadderPadding, testing::ValuesIn(kPaddedCases),
                         [](const auto& info) { return caseName(info.param.name); });

// A group is four 32-bit words with three ten-bit samples in each, at shifts 0, 10 and 20. Copying
// the word out avoids reading a byte pointer as a possibly misaligned integer.
uint32_t groupSampleAt(const uint8_t* group, int word, int shift) {
    uint32_t packed;
    std::memcpy(&packed, group + word * 4, sizeof packed);
    return (packed >> shift) & 0x3FF;
}

TEST(DisplayAspectPadder, BlackensTheSamplesOfTheLastGroupBeyondThePicture) {
    // 1000 = 166 x 6 + 4: the last group holds four picture pixels and the pair of chroma
    // samples that only the two beyond the picture would use.
    RetainedPixelBuffer frame = picture(kPixelFormatV210, 1000, 700);
    DisplayAspectPadder padder;
    RetainedPixelBuffer canvas = padder.copyPadded(frame.get(), 1920, 1080);
    ASSERT_TRUE(canvas);
    // Equal heights mean that the bars are at the sides, so canvas and frame rows can be compared
    // under the same line number below.
    ASSERT_EQ(canvas->height(), frame->height());
    // Skips the left bar and the 166 full groups of the picture. With a bar of 120 pixels that is
    // 320 + 2656 = 2976 bytes.
    const size_t lastGroup = rowBytes(kPixelFormatV210, (canvas->width() - 1000) / 2) + 166 * 16;
    for (int32_t line = 0; line < frame->height(); ++line) {
        const uint8_t* padded = canvas->row(line) + lastGroup;
        const uint8_t* original = frame->row(line) + 166 * 16;
        SCOPED_TRACE(line);
        EXPECT_EQ(groupSampleAt(padded, 3, 0), 64u);    // Y4
        EXPECT_EQ(groupSampleAt(padded, 3, 20), 64u);   // Y5
        // Neutral chroma is 512 in ten bits, where black luma is 64; zero in these samples would
        // give a strong colour instead of black.
        EXPECT_EQ(groupSampleAt(padded, 2, 20), 512u);  // Cb2
        EXPECT_EQ(groupSampleAt(padded, 3, 10), 512u);  // Cr2
        // Y0 to Y3 and the first two chroma pairs stay the picture's.
        for (auto [word, shift] : {std::pair{0, 0}, {0, 10}, {0, 20}, {1, 0}, {1, 10}, {1, 20}, {2, 0}, {2, 10}})
            EXPECT_EQ(groupSampleAt(padded, word, shift), groupSampleAt(original, word, shift)) << word << "/" << shift;
    }
}

TEST(DisplayAspectPadder, TailBlackeningKeepsEachPictureSampleAndBlackensTheRest) {
    struct TailCase {
        int32_t pictureSamples;
        int lumaKept, chromaPairsKept;
    };
    // Two neighbouring pixels share a chroma pair, so a pair stays if at least one of its pixels
    // is in the picture: three pixels keep (3 + 1) / 2 = 2 pairs. Zero and six are absent because
    // such a group needs no blackening.
    const TailCase cases[] = {{1, 1, 1}, {2, 2, 1}, {3, 3, 2}, {4, 4, 2}, {5, 5, 3}};
    // Word and shift of the samples in pixel order. Luma and chroma alternate through the group,
    // so neighbours often lie in different words.
    const std::pair<int, int> luma[6] = {{0, 10}, {1, 0}, {1, 20}, {2, 10}, {3, 0}, {3, 20}};
    const std::pair<int, int> cb[3] = {{0, 0}, {1, 10}, {2, 20}};
    const std::pair<int, int> cr[3] = {{0, 20}, {2, 0}, {3, 10}};
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.pictureSamples);
        uint8_t group[16];
        for (int word = 0; word < 4; ++word) {
            // 700 differs from both black values, 64 and 512, so a kept sample cannot be mistaken
            // for a blackened one.
            const uint32_t grey = (700u << 20) | (700u << 10) | 700u;
            std::memcpy(group + word * 4, &grey, 4);
        }
        blackenTail(group, c.pictureSamples);
        for (int sample = 0; sample < 6; ++sample)
            EXPECT_EQ(groupSampleAt(group, luma[sample].first, luma[sample].second), sample < c.lumaKept ? 700u : 64u);
        for (int pair = 0; pair < 3; ++pair) {
            const uint32_t expected = pair < c.chromaPairsKept ? 700u : 512u;
            EXPECT_EQ(groupSampleAt(group, cb[pair].first, cb[pair].second), expected);
            EXPECT_EQ(groupSampleAt(group, cr[pair].first, cr[pair].second), expected);
        }
    }
}

struct UnpaddedCase {
    const char* name;
    uint32_t format;
    int32_t width, height, aspectH, aspectV;
    int32_t targetWidth, targetHeight;
    CleanAperture aperture;
};

// The cases vary what rules padding out. The 2vuy, l10r and invalid-target rows reuse the PAL
// geometry that does get bars in v210, so the aspect is not the reason there. 1000 x 562 is about
// 0.1 percent wider than 16:9, and 10000 x 16 on a 65536 x 16 screen would need a canvas 65536
// pixels wide.
const UnpaddedCase kUnpaddedCases[] = {
    {"square HD on a UHD screen", kPixelFormatV210, 1920, 1080, 1, 1, 3840, 2160, {}},
    {"anamorphic 4:3 1440 x 1080 on an HD screen", kPixelFormatV210, 1440, 1080, 4, 3, 1920, 1080, {}},
    {"within the tolerance", kPixelFormatV210, 1000, 562, 1, 1, 1920, 1080, {}},
    {"cropped clean aperture", kPixelFormatV210, 720, 576, 16, 15, 1920, 1080, {702, 576, 0, 0}},
    {"2vuy", kPixelFormat2vuy, 720, 576, 16, 15, 1920, 1080, {}},
    {"l10r", kPixelFormatL10r, 720, 576, 16, 15, 1920, 1080, {}},
    {"frame narrower than 16", kPixelFormatV210, 15, 480, 1, 1, 1920, 1080, {}},
    {"no target width", kPixelFormatV210, 720, 576, 16, 15, 0, 1080, {}},
    {"negative target height", kPixelFormatV210, 720, 576, 16, 15, 1920, -1, {}},
    // One percent wider than the screen: half a row of bar above and below.
    {"bars under one row", kPixelFormatV210, 101, 100, 1, 1, 1000, 1000, {}},
    {"canvas wider than 16384", kPixelFormatBGRA, 10000, 16, 1, 1, 65536, 16, {}},
    // A canvas of 16000 x 2000 BGRA pixels: 128 MB.
    {"canvas over the byte limit", kPixelFormatBGRA, 16, 2000, 1, 1, 16000, 2000, {}},
};

class DisplayAspectPadderUnpadded : public testing::TestWithParam<UnpaddedCase> {};

TEST_P(DisplayAspectPadderUnpadded, LeavesTheFrameToBeShownAsItIs) {
    const UnpaddedCase& c = GetParam();
    RetainedPixelBuffer frame = picture(c.format, c.width, c.height, c.aspectH, c.aspectV);
    // Read, changed and written back as a whole, so the pixel aspect set by picture survives
    // beside the aperture.
    PixelBufferAttachments attachments = frame->attachments();
    attachments.cleanAperture = c.aperture;
    frame->setAttachments(attachments);
    DisplayAspectPadder padder;
    EXPECT_FALSE(padder.copyPadded(frame.get(), c.targetWidth, c.targetHeight));
    // A frame that is refused must not announce a canvas either; both output pointers may be null.
    EXPECT_FALSE(padder.takeLayoutChange(nullptr, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayAspectPadderUnpadded, testing::ValuesIn(kUnpaddedCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST(DisplayAspectPadder, PadsAFrameWhoseCleanApertureIsThePictureAndDropsTheAperture) {
    RetainedPixelBuffer frame = picture(kPixelFormatV210, 720, 576, 16, 15);
    PixelBufferAttachments attachments = frame->attachments();
    // The full 720 x 576 with no offset crops nothing, so it does not stop the padding as the
    // 702-pixel aperture does.
    attachments.cleanAperture = {720, 576, 0, 0};
    frame->setAttachments(attachments);
    DisplayAspectPadder padder;
    RetainedPixelBuffer canvas = padder.copyPadded(frame.get(), 1920, 1080);
    ASSERT_TRUE(canvas);
    // The frame's aperture must not be carried over: 720 pixels would cut into a canvas 960 wide.
    // The pixel aspect does carry over, since the canvas has pixels of the same shape.
    EXPECT_EQ(canvas->attachments().cleanAperture.width, 0);
    EXPECT_EQ(canvas->attachments().pixelAspectHorizontal, 16);
}

TEST(DisplayAspectPadder, NullFrameIsShownAsItIs) {
    DisplayAspectPadder padder;
    EXPECT_FALSE(padder.copyPadded(nullptr, 1920, 1080));
}

TEST(DisplayAspectPadder, ReportsEachNewCanvasOnceAndReusesItsPool) {
    DisplayAspectPadder padder;
    RetainedPixelBuffer pal = picture(kPixelFormatV210, 720, 576, 16, 15);
    RetainedPixelBuffer ntsc = picture(kPixelFormatV210, 720, 480, 10, 11);
    uint64_t width = 0, height = 0;

    // The returned handle ends with this statement, which gives the canvas back to the pool. The
    // pointer is kept for comparing addresses and must not be dereferenced.
    const PixelBuffer* firstCanvas = padder.copyPadded(pal.get(), 1920, 1080).get();
    ASSERT_TRUE(padder.takeLayoutChange(&width, &height));
    EXPECT_EQ(width, 960u);
    EXPECT_EQ(height, 576u);
    // Taking the report clears it, so a second call finds nothing until another pool is built.
    EXPECT_FALSE(padder.takeLayoutChange(&width, &height));

    // The same frame size again takes the canvas it gave back from the pool.
    EXPECT_EQ(padder.copyPadded(pal.get(), 1920, 1080).get(), firstCanvas);
    EXPECT_FALSE(padder.takeLayoutChange(nullptr, nullptr));

    ASSERT_TRUE(padder.copyPadded(ntsc.get(), 1920, 1080));
    ASSERT_TRUE(padder.takeLayoutChange(&width, nullptr));
    EXPECT_EQ(width, 936u);

    // A frame that fits drops the pool: the next padded frame rebuilds it and says so.
    RetainedPixelBuffer square = picture(kPixelFormatV210, 1920, 1080);
    EXPECT_FALSE(padder.copyPadded(square.get(), 1920, 1080));
    ASSERT_TRUE(padder.copyPadded(ntsc.get(), 1920, 1080));
    // The canvas size is the same 936 x 480 as before; the report comes from the rebuilt pool and
    // not from a changed size.
    EXPECT_TRUE(padder.takeLayoutChange(nullptr, nullptr));

    padder.dropPool();
    // The previous report was already taken, so this shows that dropping the pool does not count
    // as a layout change.
    EXPECT_FALSE(padder.takeLayoutChange(nullptr, nullptr));
}

TEST(DisplayAspectPadder, TheSettingsSwitchTurnsPaddingOff) {
    struct Store {
        std::map<std::string, bool> bools;
    } store;
    // The callbacks are plain function pointers, so the lambdas capture nothing and reach the
    // store through the context pointer. The reader returns false for an absent key, which is how
    // "not set" differs from a stored false.
    const player_settings_bridge bridge{
        &store,
        [](void* context, const char* key, bool* value) {
            auto& bools = static_cast<Store*>(context)->bools;
            const auto found = bools.find(key);
            if (found == bools.end()) return false;
            *value = found->second;
            return true;
        },
        [](void*, const char*, int64_t*) { return false; },
        [](void* context, const char* key, bool value) { static_cast<Store*>(context)->bools[key] = value; },
        [](void*, const char*, int64_t) {},
        [](void* context, const char* key) { static_cast<Store*>(context)->bools.erase(key); },
    };
    ASSERT_TRUE(player_install_settings_bridge(&bridge));

    // The stored key is a negative, so true turns padding off; an absent key and a stored false
    // both leave it on.
    const struct {
        std::optional<bool> stored;
        bool enabled;
    } cases[] = {{std::nullopt, true}, {false, true}, {true, false}};
    for (const auto& c : cases) {
        // Clearing keeps a value from the previous case out of this one. The bridge stays
        // installed, so the setting has to be read anew at the call below.
        store.bools.clear();
        if (c.stored) store.bools["ExtDisplayNoAspectPad"] = *c.stored;
        EXPECT_EQ(DisplayAspectPadder::paddingEnabledInSettings(), c.enabled) << c.stored.value_or(-1);
    }
    // The bridge points at the local store, so it has to be removed before the store goes out of
    // scope.
    player_install_settings_bridge(nullptr);
}

}  // namespace
}  // namespace orvelo::engine
