/*
 * Checks that clips are read from the right frame to the end and that their pictures are converted
 * correctly. Most tests open a file, start a reader on its first video track and pull samples
 * until none comes, while a number drawn into the pictures tells which frame was really decoded.
 * The reader's status then tells why reading stopped. The converter is also tested on its own,
 * with generated samples compared word by word with the packed result.
 */
#include "engine/media/ClipReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include "FrameBand.h"
#include "OpenCounter.h"
#include "TestMedia.h"
#include "engine/base/FourCC.h"
#include "engine/media/MediaSource.h"
#include "engine/picture/PictureConverter.h"

namespace orvelo::engine {
namespace {

// A file that does not open or has no video track gives null without a recorded failure, while a
// reader that cannot be made is reported with its error. Callers therefore check the pointer
// before using it.
std::unique_ptr<ClipReader> readerFor(const std::string& path, uint32_t format) {
    std::string error;
    auto source = MediaSource::open(path, error);
    if (!source || source->videoTracks().empty()) return nullptr;
    auto reader = ClipReader::create(path, source->videoTracks().front()->index, format, error);
    EXPECT_TRUE(reader) << error;
    return reader;
}

TEST(ClipReader, StartsAtTheFrameThatCoversTheStartTime) {
    struct Case {
        test::MediaRecipe recipe;
        double rate;
        int64_t frame;
    };
    const Case cases[] = {
        {test::media::h264LongGop25(), 25.0, 0},
        {test::media::h264LongGop25(), 25.0, 124},  // key frames every 50: decodes from 100
        {test::media::h264LongGop25(), 25.0, 149},  // the last frame
        {test::media::proRes2997DropFrame(), 30000.0 / 1001, 47},
        {test::media::h264At5994Mp4(), 60000.0 / 1001, 61},
        {test::media::h264At23976Mkv(), 24000.0 / 1001, 30},
    };
    for (const Case& c : cases) {
        const std::string path = test::testMediaPath(c.recipe);
        ASSERT_FALSE(path.empty());
        SCOPED_TRACE(testing::Message() << c.recipe.fileName << " frame " << c.frame);
        auto reader = readerFor(path, kPixelFormatV210);
        ASSERT_TRUE(reader);
        // Starts a little after the frame's own time, so that rounding cannot land on the frame
        // before. The margin is a tenth of a frame but at most 2 ms: at 25 fps a tenth would be 4
        // ms, so frame 124 starts at 4.96 + 0.002 = 4.962 s; at 59.94 fps it is about 1.7 ms.
        ASSERT_TRUE(reader->start(c.frame > 0 ? c.frame / c.rate + std::min(0.1 / c.rate, 0.002) : 0));
        for (int64_t expected = c.frame; expected < c.frame + 3; ++expected) {
            const auto sample = reader->readNext();
            // From frame 149, the last one, fewer than three pictures can follow. Running out is
            // accepted only if the reader reports a completed read.
            if (!sample) {
                EXPECT_EQ(reader->status(), ClipReader::Status::Completed);
                break;
            }
            EXPECT_EQ(test::readFrameBand(*sample->picture.get()), expected);
            // Half a frame of tolerance allows for rounded timestamps and still tells one frame
            // from its neighbour.
            EXPECT_NEAR(sample->presentationSeconds, expected / c.rate, 0.5 / c.rate);
        }
    }
}

TEST(ClipReader, DeliversEveryEnginePixelFormat) {
    const std::string path = test::testMediaPath(test::media::h264LongGop25());
    ASSERT_FALSE(path.empty());
    struct Case {
        uint32_t format;
        bool bandReadable;
    };
    // The drawn number is read back in three of the formats; for the other two only the format and
    // size are checked.
    const Case cases[] = {{kPixelFormatV210, true},
                          {kPixelFormatBGRA, true},
                          {kPixelFormat2vuy, true},
                          {kPixelFormatL10r, false},
                          {kPixelFormatL64r, false}};
    for (const Case& c : cases) {
        auto reader = readerFor(path, c.format);
        ASSERT_TRUE(reader);
        ASSERT_TRUE(reader->start(0));
        // The first sample is thrown away so that the number to find is 1, which a picture stuck
        // at frame 0 would not show.
        reader->readNext();
        const auto sample = reader->readNext();
        ASSERT_TRUE(sample);
        const PixelBuffer& picture = *sample->picture.get();
        EXPECT_EQ(picture.pixelFormat(), c.format);
        EXPECT_EQ(picture.width(), 320);
        EXPECT_EQ(picture.height(), 180);
        if (c.bandReadable) {
            EXPECT_EQ(test::readFrameBand(picture), 1);
        }
    }
}

TEST(ClipReader, ReadsToTheEndThenReportsCompleted) {
    const std::string path = test::testMediaPath(test::media::proRes2997DropFrame());
    ASSERT_FALSE(path.empty());
    auto reader = readerFor(path, kPixelFormatV210);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->start(0));
    int64_t count = 0;
    // The count is also the number expected next, so a skipped, repeated or misplaced frame fails
    // where it happens.
    while (const auto sample = reader->readNext()) {
        EXPECT_EQ(test::readFrameBand(*sample->picture.get()), count);
        ++count;
    }
    EXPECT_EQ(count, 90);
    EXPECT_EQ(reader->status(), ClipReader::Status::Completed);
    // Reading again after the end must give nothing once more.
    EXPECT_FALSE(reader->readNext());
}

TEST(ClipReader, AMovieCutShortEndsEarlyWithoutHarm) {
    // The index first, so that the cut leaves an openable movie with its pictures missing.
    const std::string whole = test::testMediaPath({"faststart.mov",
                                                   {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=4",
                                                    "-c:v", "prores_ks", "-movflags", "+faststart"}});
    ASSERT_FALSE(whole.empty());
    std::ifstream in(whole, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Half the bytes keep the index at the front and only part of the picture data behind it.
    const std::string cut = test::writeScratchFile("cut.mov", bytes.str().substr(0, bytes.str().size() / 2));
    auto reader = readerFor(cut, kPixelFormatV210);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->start(0));
    int count = 0;
    while (reader->readNext()) ++count;
    // The whole movie has 4 * 25 = 100 frames, so the count has to lie strictly between 0 and 100.
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 100);
    // Which final status a cut movie gives is left open; the reader just must not claim to be
    // still reading.
    EXPECT_NE(reader->status(), ClipReader::Status::Reading);
}

TEST(ClipReader, CancelStopsReading) {
    const std::string path = test::testMediaPath(test::media::h264LongGop25());
    auto reader = readerFor(path, kPixelFormatV210);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->start(0));
    // Cancelled before the first read, so the reader must give no picture at all, although the
    // clip has plenty.
    reader->cancel();
    EXPECT_EQ(reader->status(), ClipReader::Status::Cancelled);
    EXPECT_FALSE(reader->readNext());
}

// The first reader of an opened file reads through it without opening the file again;
// a second one, reading beside it, opens its own, so that neither takes the other's
// pictures.
TEST(ClipReader, OnlyTheFirstReaderReadsThroughTheOpenedFile) {
    const std::string path = test::testMediaPath(test::media::h264LongGop25());
    std::string error;
    const std::shared_ptr<MediaSource> opened = MediaSource::open(path, error);
    ASSERT_TRUE(opened) << error;
    const int track = opened->videoTracks().front()->index;
    // Made after the file was opened, so that only opens caused by the readers are counted.
    test::OpenCounter counter;
    auto first = ClipReader::create(opened, track, kPixelFormatV210, error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(counter.opens(), 0);
    auto second = ClipReader::create(opened, track, kPixelFormatV210, error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(counter.opens(), 1);
    ASSERT_TRUE(first->start(0));
    ASSERT_TRUE(second->start(0));
    for (int64_t frame = 0; frame < 60; ++frame) {
        // The two readers take turns. If they shared one read position, each would get pictures
        // meant for the other and the numbers would go wrong within the first rounds.
        for (ClipReader* reader : {first.get(), second.get()}) {
            const auto sample = reader->readNext();
            ASSERT_TRUE(sample) << "frame " << frame;
            EXPECT_EQ(test::readFrameBand(*sample->picture.get()), frame);
        }
    }
}

// The v210 packing that every device write depends on, against the layout written
// out by hand: per six pixels, words of (Cb0 Y0 Cr0) (Y1 Cb2 Y2) (Cr2 Y3 Cb4) (Y4 Cr4 Y5).
TEST(PictureConverter, PacksV210ExactlyAsTheLayoutSays) {
    const int width = 100, height = 4;  // not a multiple of 6 or 48: exercises row padding
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV422P10LE;
    frame->width = width;
    frame->height = height;
    ASSERT_GE(av_frame_get_buffer(frame, 0), 0);
    // A fixed seed gives the same samples on every run, so a failure can be repeated.
    std::mt19937 random(7);
    auto sample = [&](int plane, int x, int y) -> uint16_t& {
        // FFmpeg gives linesize in bytes, so the row offset is added to the byte pointer before
        // the cast to 16-bit samples.
        return reinterpret_cast<uint16_t*>(frame->data[plane] + frame->linesize[plane] * y)[x];
    };
    for (int y = 0; y < height; ++y) {
        // Gives luma from 64 to 940 and, below, chroma from 64 to 960. Each value fits the ten
        // bits it gets in a v210 word.
        for (int x = 0; x < width; ++x) sample(0, x, y) = uint16_t(64 + random() % 877);
        // In 4:2:2 the two chroma planes have half the width of the luma plane but all of its
        // rows.
        for (int x = 0; x < width / 2; ++x) {
            sample(1, x, y) = uint16_t(64 + random() % 897);
            sample(2, x, y) = uint16_t(64 + random() % 897);
        }
    }
    auto converter = PictureConverter::create(AV_PIX_FMT_YUV422P10LE, width, height, kPixelFormatV210);
    ASSERT_TRUE(converter);
    const RetainedPixelBuffer picture = converter->convert(*frame);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->bytesPerRow(), 384u);  // ceil(100 / 48) groups of 128 bytes

    for (int y = 0; y < height; ++y) {
        const auto* words = reinterpret_cast<const uint32_t*>(picture->row(y));
        // Only whole groups of six pixels are compared, 96 of the 100 in a row; the last four
        // pixels and the padding are not looked at.
        for (int x = 0; x + 6 <= width; x += 6) {
            // Six pixels fill four 32-bit words, so the group at x = 12 starts at word 8.
            const uint32_t* w = words + (x / 6) * 4;
            auto Y = [&](int i) { return uint32_t(sample(0, x + i, y)); };
            // The argument is a pixel offset, and two neighbouring pixels share one chroma sample:
            // Cb(2) at x = 6 reads sample (6 + 2) / 2 = 4.
            auto Cb = [&](int i) { return uint32_t(sample(1, (x + i) / 2, y)); };
            auto Cr = [&](int i) { return uint32_t(sample(2, (x + i) / 2, y)); };
            ASSERT_EQ(w[0], Cb(0) | (Y(0) << 10) | (Cr(0) << 20)) << x << "," << y;
            ASSERT_EQ(w[1], Y(1) | (Cb(2) << 10) | (Y(2) << 20));
            ASSERT_EQ(w[2], Cr(2) | (Y(3) << 10) | (Cb(4) << 20));
            ASSERT_EQ(w[3], Y(4) | (Cr(4) << 10) | (Y(5) << 20));
        }
    }
    av_frame_free(&frame);
}

// Three separate reasons to refuse, each with the other arguments valid: an output code the
// converter does not make, a width of zero, and no source format. Creation answers with a null
// result, so callers have to test it before converting.
TEST(PictureConverter, RefusesFormatsItCannotMake) {
    EXPECT_FALSE(PictureConverter::create(AV_PIX_FMT_YUV420P, 320, 180, fourCC("abcd")));
    EXPECT_FALSE(PictureConverter::create(AV_PIX_FMT_YUV420P, 0, 180, kPixelFormatV210));
    EXPECT_FALSE(PictureConverter::create(AV_PIX_FMT_NONE, 320, 180, kPixelFormatV210));
}

}  // namespace
}  // namespace orvelo::engine
