/*
 * Dumps decoded frames into a scratch folder and checks the files left there byte for byte. The
 * fixture recreates the folder before each test and deletes it afterwards, so whatever is found
 * came from that test's own dump. Audio lands in a .s32 file and sampled luma in a .pgm file, both
 * named from the frame's count, kind, number and window place.
 */
#include "engine/picture/FrameDiagnosticDump.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TransitionTestPictures.h"
#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {
namespace {

namespace fs = std::filesystem;

class FrameDiagnosticDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = fs::temp_directory_path() / ("orvelo-framedump-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::vector<uint8_t> read(const std::string& name) const {
        // A file that was not written reads as an empty vector, so the comparison fails instead of
        // throwing.
        std::ifstream file(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    fs::path folder_;
};

TEST_F(FrameDiagnosticDumpTest, NamesEachFrameByCountKindAndWindowPlace) {
    FrameDiagnosticDump dump(folder_.string());
    ASSERT_TRUE(dump.enabled());
    struct Case {
        DecodedFrame::Kind kind;
        FrameDiagnosticDump::WindowPlace window;
        int64_t frame;
        const char* name;
    };
    const Case cases[] = {
        {DecodedFrame::Kind::Frame, {}, 7, "000000_N_f7_w0of0.s32"},
        {DecodedFrame::Kind::AfterSeek, {}, 30, "000001_S_f30_w0of0.s32"},
        {DecodedFrame::Kind::LoopRestart, {}, 0, "000002_L_f0_w0of0.s32"},
        {DecodedFrame::Kind::AfterSeek, {true, 3, 25}, 90, "000003_W_f90_w3of25.s32"},
    };
    // One dump serves all the cases because the leading count runs on from call to call. An active
    // window turns the AfterSeek letter from S to W.
    for (const Case& c : cases) {
        DecodedFrame slot;
        slot.kind = c.kind;
        slot.audio = {1, 2, 3, 4};
        dump.dump(slot, c.frame, c.window);
        EXPECT_EQ(read(c.name), (std::vector<uint8_t>{1, 2, 3, 4})) << c.name;
    }
}

TEST_F(FrameDiagnosticDumpTest, WritesEveryFourthRowsFirstLumaOfEachGroup) {
    FrameDiagnosticDump dump(folder_.string());
    DecodedFrame slot;
    // 12 × 6: two groups across, rows 0 and 4 sampled.
    slot.picture = test::flatV210Picture(12, 6, 0x2A5, 512, 512);
    dump.dump(slot, 3, {});
    const std::string header = "P5\n2 2\n1023\n";
    std::vector<uint8_t> expected(header.begin(), header.end());
    // Two groups by two rows give four samples. With a maximum of 1023 a PGM sample takes two
    // bytes, high byte first, so 0x2A5 is 02 A5.
    for (int sample = 0; sample < 4; ++sample) expected.insert(expected.end(), {0x02, 0xA5});
    EXPECT_EQ(read("000000_N_f3_w0of0.pgm"), expected);
    EXPECT_FALSE(fs::exists(folder_ / "000000_N_f3_w0of0.s32")) << "no audio, no audio file";
}

TEST_F(FrameDiagnosticDumpTest, AnEmptyOrMissingFolderWritesNothing) {
    FrameDiagnosticDump off("");
    EXPECT_FALSE(off.enabled());
    DecodedFrame slot;
    slot.audio = {1};
    off.dump(slot, 0, {});
    // The absent subfolder must not be created either, or folder_ would no longer be empty.
    FrameDiagnosticDump missing((folder_ / "absent").string());
    missing.dump(slot, 0, {});
    EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
}  // namespace orvelo::engine
