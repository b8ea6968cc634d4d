#include "engine/media/MediaSource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>
#include <chrono>

#include "TestMedia.h"

namespace orvelo::engine {
namespace {

TEST(MediaSource, OpensAMovieAndListsItsTracks) {
    const std::string path = test::testMediaPath(test::media::h264LongGop25());
    ASSERT_FALSE(path.empty());
    std::string error;
    const auto source = MediaSource::open(path, error);
    ASSERT_TRUE(source) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(source->videoTracks().size(), 1u);
    EXPECT_EQ(source->audioTracks().size(), 1u);
    EXPECT_EQ(source->timecodeTracks().size(), 1u);
    EXPECT_NEAR(source->durationSeconds(), 6.0, 0.05);
}

// Dead media: a pipe nobody writes to blocks the open itself. The open gives up at
// its time limit with a message instead of hanging the caller, one that sends the operator
// to the program that writes the pipe, not to a drive.
TEST(MediaSource, GivesUpOnMediaThatDoesNotAnswer) {
    const std::string fifo = test::scratchFolder() + "/stalled.mov";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    const auto started = std::chrono::steady_clock::now();
    const auto source = MediaSource::open(fifo, error, std::chrono::milliseconds(300));
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(source);
    EXPECT_EQ(error,
              "\u201cstalled.mov\u201d is not responding: nothing was written to the pipe for 0.3 s. Start the program "
              "that writes it, then load it again.");
    EXPECT_LT(waited, std::chrono::seconds(5));
    // Let the abandoned open finish: it sees an empty stream and cleans up after itself.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
}

}  // namespace
}  // namespace orvelo::engine
