/*
 * Checks the reader that finds a QuickTime movie's starting timecode frame, mostly on movies
 * assembled byte by byte in memory. Nested calls of box build the atom tree from the inside out, a
 * MovieShape says how one movie departs from the plain form, and movie joins the parts so that the
 * timecode track's chunk offset is the sample's real file position. startFrameOf hands such bytes
 * to the reader as a stream, while the last tests go through a path, for scratch files, encoded
 * media and pipes. A result of zero stands for no usable timecode.
 */
#include "engine/media/MovTimecodeReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <sstream>

#include "StallingFifo.h"
#include "TestMedia.h"
#include "engine/media/MediaSource.h"

namespace orvelo::engine {
namespace {

// Hand-built QuickTime files: ftyp, moov (a video track, then the timecode track)
// and mdat holding the timecode sample.

std::string bigEndian(uint64_t value, int bytes) {
    // The highest byte goes first: 90000 in four bytes becomes 00 01 5F 90.
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(char(uint8_t(value >> (8 * i))));
    return out;
}

std::string box(const char* type, const std::string& payload) {
    // The size field counts its own eight-byte header as well as the payload, so an empty box has
    // size 8.
    return bigEndian(8 + payload.size(), 4) + type + payload;
}

std::string largeBox(const char* type, const std::string& payload) {
    // A 32-bit size of 1 announces a 64-bit size after the type, which makes the header 16 bytes
    // long.
    return bigEndian(1, 4) + type + bigEndian(16 + payload.size(), 8) + payload;
}

std::string handler(const char* subtype) {
    return box("hdlr", bigEndian(0, 4) + "mhlr" + subtype + std::string(12, '\0'));
}

struct MovieShape {
    // The sample's bytes and the size declared for them are set apart, so a shape can make them
    // disagree; a larger sample needs both fields changed.
    std::string sample = bigEndian(90000, 4);
    bool useCo64 = false;
    bool withStsz = true;
    uint32_t stszSampleSize = 4;  // 0: the size comes from the table's first entry
    uint32_t tableSize = 4;
    uint32_t chunkCount = 1;
    bool largeMoov = false;
    std::string extraMoovChild;  // placed before the tracks
};

std::string timecodeTrack(const MovieShape& shape, uint64_t chunkOffset) {
    std::string stbl = box("stsd", bigEndian(0, 8));
    if (shape.withStsz) {
        // After version and flags come the common sample size and a count of one; a common size of
        // 0 calls for the per-sample entry added below.
        std::string stsz = bigEndian(0, 4) + bigEndian(shape.stszSampleSize, 4) + bigEndian(1, 4);
        if (shape.stszSampleSize == 0) stsz += bigEndian(shape.tableSize, 4);
        stbl += box("stsz", stsz);
    }
    if (shape.useCo64)
        stbl += box("co64", bigEndian(0, 4) + bigEndian(shape.chunkCount, 4) + bigEndian(chunkOffset, 8));
    else
        stbl += box("stco", bigEndian(0, 4) + bigEndian(shape.chunkCount, 4) + bigEndian(chunkOffset, 4));
    return box("trak",
               box("tkhd", std::string(84, '\0')) +
                   box("mdia", box("mdhd", std::string(24, '\0')) + handler("tmcd") + box("minf", box("stbl", stbl))));
}

std::string videoTrack() {
    // Its chunk table is empty. It stands before the timecode track, so a reader that took the
    // first track without looking at the handler subtype would find no sample.
    return box("trak", box("mdia", handler("vide") + box("minf", box("stbl", box("stco", bigEndian(0, 8))))));
}

std::string movie(const MovieShape& shape) {
    const std::string ftyp = box("ftyp", std::string("qt  ") + bigEndian(0, 4) + "qt  ");
    auto moovFor = [&](uint64_t offset) {
        const std::string children = shape.extraMoovChild + videoTrack() + timecodeTrack(shape, offset);
        return shape.largeMoov ? largeBox("moov", children) : box("moov", children);
    };
    // The offset depends on the length of moov, which holds the offset. Since the field's width is
    // fixed, a first build with 0 has the final length. For the default shape: 20 bytes of ftyp,
    // 332 of moov and 8 of mdat header put the sample at 360.
    const uint64_t sampleOffset = ftyp.size() + moovFor(0).size() + 8;
    return ftyp + moovFor(sampleOffset) + box("mdat", shape.sample);
}

int64_t startFrameOf(const std::string& bytes) {
    std::istringstream stream(bytes);
    return readMovTimecodeStartFrame(stream);
}

TEST(MovTimecodeReader, ReadsTheFirstSampleOfTheTimecodeTrackInEveryLayout) {
    struct Case {
        const char* name;
        MovieShape shape;
        int64_t expected;
    };
    MovieShape co64;
    co64.useCo64 = true;
    MovieShape noStsz;
    noStsz.withStsz = false;
    MovieShape sizeTable;
    sizeTable.stszSampleSize = 0;
    MovieShape eightBytes;
    eightBytes.stszSampleSize = 8;
    // Both halves are nonzero and differ, so reading just four bytes would give 1 or 2 instead of
    // 4294967298.
    eightBytes.sample = bigEndian(0x0000000100000002ull, 8);
    MovieShape sixBytes;
    sixBytes.stszSampleSize = 6;
    // The 0xFF tail would change the result if the last two bytes were read into the number.
    sixBytes.sample = bigEndian(90000, 4) + "\xff\xff";
    MovieShape largeMoov;
    largeMoov.largeMoov = true;
    MovieShape skippedChild;
    skippedChild.extraMoovChild = box("mvhd", std::string(100, '\0')) + box("udta", "x");
    const Case cases[] = {
        {"32-bit chunk offset", MovieShape{}, 90000},
        {"64-bit chunk offset", co64, 90000},
        {"no sample size box means 4 bytes", noStsz, 90000},
        {"size from the size table", sizeTable, 90000},
        {"8-byte sample is a 64-bit number", eightBytes, 0x0000000100000002ll},
        {"6-byte sample gives its first four bytes", sixBytes, 90000},
        {"moov with a 64-bit size", largeMoov, 90000},
        {"other moov children are skipped", skippedChild, 90000},
    };
    for (const Case& c : cases) EXPECT_EQ(startFrameOf(movie(c.shape)), c.expected) << c.name;
}

TEST(MovTimecodeReader, MalformedOrMissingTimecodeGivesZero) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    MovieShape tooSmall;
    // The file still holds a good four-byte sample; the declared size alone has to turn it down.
    tooSmall.stszSampleSize = 2;
    MovieShape tooLarge;
    tooLarge.stszSampleSize = 12;
    // Nonzero bytes, so that reading them by mistake could not pass for the expected zero.
    tooLarge.sample = std::string(12, '\x01');
    MovieShape noChunks;
    // The offset of a good sample still follows the zero count, so a reader that ignored the count
    // would return 90000.
    noChunks.chunkCount = 0;
    MovieShape zeroLargeChild;
    // Stepping forward by this size would leave a walk at the same box for ever.
    zeroLargeChild.extraMoovChild = bigEndian(1, 4) + "free" + bigEndian(0, 8);
    MovieShape tinyChild;
    tinyChild.extraMoovChild = bigEndian(3, 4) + "free";
    const std::string whole = movie(MovieShape{});
    // The type follows a four-byte size, so the box begins four bytes before its name. The cut 40
    // bytes on falls inside the video track's handler, just before its subtype.
    const auto moovStart = whole.find("moov") - 4;
    const Case cases[] = {
        {"sample size 2", movie(tooSmall)},
        {"sample size 12", movie(tooLarge)},
        {"chunk table without entries", movie(noChunks)},
        {"moov child with size 1 and 64-bit size 0", movie(zeroLargeChild)},
        {"moov child smaller than its header", movie(tinyChild)},
        {"moov cut in its first track", whole.substr(0, moovStart + 40)},
        {"moov cut in the timecode track", whole.substr(0, whole.rfind("stco") + 6)},
        {"sample cut short", whole.substr(0, whole.size() - 2)},
        {"moov header only", box("ftyp", "qt  ") + bigEndian(8, 4) + "moov"},
        {"no moov", box("ftyp", "qt  ") + box("mdat", "abcd")},
        {"empty file", ""},
        {"three bytes", "\0\0\0"},
        {"top-level box with size 1 and 64-bit size 0", bigEndian(1, 4) + "ftyp" + bigEndian(0, 8) + whole},
        {"no timecode track", box("moov", videoTrack())},
    };
    for (const Case& c : cases) EXPECT_EQ(startFrameOf(c.bytes), 0) << c.name;
}

TEST(MovTimecodeReader, OnlyTheFirstTimecodeTrackCounts) {
    MovieShape first;
    const std::string ftyp = box("ftyp", "qt  ");
    // Two timecode tracks: the second points at a different sample.
    auto moovFor = [&](uint64_t offset) {
        return box("moov", timecodeTrack(first, offset) + timecodeTrack(first, offset + 4));
    };
    // The same two-step build as in movie; the second track's offset lies four bytes further, at
    // 5678.
    const uint64_t offset = ftyp.size() + moovFor(0).size() + 8;
    const std::string bytes = ftyp + moovFor(offset) + box("mdat", bigEndian(1234, 4) + bigEndian(5678, 4));
    EXPECT_EQ(startFrameOf(bytes), 1234);
}

TEST(MovTimecodeReader, ReadsFromFilesAndToleratesMissingOnes) {
    const std::string path = test::writeScratchFile("timecode.mov", movie(MovieShape{}));
    EXPECT_EQ(readMovTimecodeStartFrame(path), 90000);
    EXPECT_EQ(readMovTimecodeStartFrame(test::scratchFolder() + "/missing.mov"), 0);
    EXPECT_EQ(readMovTimecodeStartFrame(test::scratchFolder()), 0);  // a folder
}

TEST(MovTimecodeReader, ReadsTheTimecodeFfmpegWrites) {
    const std::string nonDrop = test::testMediaPath(test::media::h264LongGop25());
    const std::string dropFrame = test::testMediaPath(test::media::proRes2997DropFrame());
    ASSERT_FALSE(nonDrop.empty());
    ASSERT_FALSE(dropFrame.empty());
    // 3600 s × 25 = 90000.
    EXPECT_EQ(readMovTimecodeStartFrame(nonDrop), 90000);     // 01:00:00:00 at 25 fps
    // 3600 s × 30 = 108000, less two numbers in each of the 54 minutes not divisible by ten:
    // 108000 - 108 = 107892.
    EXPECT_EQ(readMovTimecodeStartFrame(dropFrame), 107892);  // 01:00:00;00 at 29.97 drop-frame
}

// A pipe cannot be walked, so it has no start frame; whether nobody writes it or its writer
// stops after part of a movie, the answer comes within the read deadline, never by waiting
// for a writer.
TEST(MovTimecodeReader, APipeGivesZeroWithinTheReadDeadline) {
    struct Case {
        const char* name;
        size_t bytesWritten;  // 0: nobody ever writes the pipe
    };
    const Case cases[] = {{"nobody writes", 0}, {"the writer stalls after part of a movie", 4096}};
    const std::string movieFile = test::writeScratchFile("timecode-source.mov", movie(MovieShape{}));
    constexpr auto kLimit = std::chrono::milliseconds(1500);
    // The limit outlives this test, so it is put back after the last row; a short one keeps the
    // two waits brief.
    setMediaReadTimeLimit(kLimit);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string path = test::scratchFolder() + "/timecode-pipe.mov";
        ::unlink(path.c_str());
        std::unique_ptr<test::StallingFifo> writer;
        if (row.bytesWritten > 0)
            writer = std::make_unique<test::StallingFifo>(path, test::testMediaPath(test::media::h264LongGop25()),
                                                          row.bytesWritten);
        else
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        const auto started = std::chrono::steady_clock::now();
        // The read runs on its own thread so that a blocked open fails the test instead of hanging
        // it at this call.
        auto read = std::async(std::launch::async, [&] { return readMovTimecodeStartFrame(path); });
        const bool answered = read.wait_for(kLimit + std::chrono::seconds(2)) == std::future_status::ready;
        if (!answered) {
            // A reader waiting for a writer is let go, so that the test can end.
            const int unblock = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            // The non-blocking open succeeds when a reader has the pipe open; closing it again
            // then gives that reader an end of file, without which get() below could block for
            // good.
            if (unblock >= 0) ::close(unblock);
        }
        EXPECT_TRUE(answered);
        EXPECT_EQ(read.get(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - started, kLimit + std::chrono::seconds(2));
        writer.reset();
        ::unlink(path.c_str());
    }
    setMediaReadTimeLimit(kMediaReadTimeLimit);
}

}  // namespace
}  // namespace orvelo::engine
