/*
 * Runs firstSample on movies written by ffmpeg and compares what it returns with the timecode they
 * were given, then passes the samples on to rewriteTimecodeSample as a conversion would. The later
 * tests give it a missing track, files that are no movies, a FIFO, and movies cut short or spoilt
 * byte by byte. The fixture makes the movies once for the suite, and the tests read them from one
 * shared folder.
 */
#include "tools/transcode/TimecodeTrackReader.h"

#include "Patience.h"
#include "log/Log.h"
#include "tools/transcode/TimecodeRetiming.h"
#include "tools/transcode/TranscodeFrameRate.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>

namespace orvelo {
namespace {

// Two-second ProRes movies made by ffmpeg, whose muxer writes the timecode as a track of its
// own (track 2) beside the picture (track 1).
class TimecodeTrackReader : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<QTemporaryDir>();
        make("pal.mov", "25", {"-timecode", "01:00:00:12"});
        make("ntsc.mov", "30000/1001", {"-timecode", "01:00:00;00"});
        // Puts the index ahead of the media data; the tests that cut and spoil a movie rely on
        // that order, since they take everything before mdat as the header.
        make("faststart.mov", "25", {"-timecode", "01:00:00:12", "-movflags", "+faststart"});
        make("plain.mov", "25", {});
    }
    static void TearDownTestSuite() { folder.reset(); }

    // Returns void because the ASSERT macros need it. A failed assertion leaves only this
    // function, so the remaining movies are still attempted.
    static void make(const QString& name, const QString& rate, const QStringList& options) {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=d=2:s=64x36:r=" + rate,
                                           "-c:v", "prores_ks", "-profile:v", "0"}
                                   << options << path(name));
        ASSERT_TRUE(ffmpeg.waitForFinished(60000)) << name.toStdString();
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    }

    static QString path(const QString& name) { return folder->filePath(name); }

    static QByteArray contents(const QString& name) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Truncation matters where a loop reuses one name: no bytes of an earlier, longer file stay
    // behind. The name must not be that of a movie made for the suite, which other tests still
    // read.
    static QString write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return file.fileName();
    }

    static constexpr std::uint32_t kPictureTrack = 1;
    static constexpr std::uint32_t kTimecodeTrack = 2;
    static inline std::unique_ptr<QTemporaryDir> folder;
};

std::int32_t frameNumber(const TimecodeSample& sample) {
    // Going through uint8_t avoids sign extension where char is signed. The low byte of 90012 is
    // 0x9c, which would otherwise widen to 0xffffff9c and overwrite the three higher bytes. The
    // data must hold at least four bytes.
    const auto byte = [&sample](int i) { return std::uint32_t(std::uint8_t(sample.data[i])); };
    return std::int32_t(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
}

TEST_F(TimecodeTrackReader, ReadsTheFirstTimecodeSampleAsStored) {
    struct Case {
        const char* movie;
        std::int32_t frameNumber;
        std::uint32_t quanta;
        bool dropFrame;
        double rate;
    };
    // For ntsc.mov the quanta and the rate differ: labels count 30 frames a second while the
    // pictures run at 30000/1001. Its 01:00:00;00 is stored as 108000 - 2 × 54 = 107892, as two
    // numbers are skipped in 54 minutes of the hour.
    for (const Case& c : {Case{"pal.mov", 90012, 25, false, 25.0}, Case{"ntsc.mov", 107892, 30, true, 30000.0 / 1001},
                          Case{"faststart.mov", 90012, 25, false, 25.0}}) {
        SCOPED_TRACE(c.movie);
        const std::optional<TimecodeSample> sample = firstSample(path(c.movie), kTimecodeTrack);
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->format.mediaType, kTimecodeMediaType);
        EXPECT_EQ(sample->format.formatType, kTimecodeMediaType);
        ASSERT_EQ(sample->data.size(), 4);
        EXPECT_EQ(frameNumber(*sample), c.frameNumber);
        EXPECT_EQ(sample->format.frameQuanta, c.quanta);
        EXPECT_EQ((sample->format.flags & kTimecodeDropFrame) != 0, c.dropFrame);
        // The value divides the time scale below, so zero has to stop the test here.
        ASSERT_GT(sample->format.frameDuration.value, 0);
        EXPECT_DOUBLE_EQ(double(sample->format.frameDuration.timeScale) / double(sample->format.frameDuration.value),
                         c.rate);
        EXPECT_GT(sample->duration.timeScale, 0);
    }
}

TEST_F(TimecodeTrackReader, AMovieTimecodeReTimesToTheNewRate) {
    log::Recorder recorder;
    const std::optional<TimecodeSample> pal = firstSample(path("pal.mov"), kTimecodeTrack);
    const std::optional<TimecodeSample> ntsc = firstSample(path("ntsc.mov"), kTimecodeTrack);
    ASSERT_TRUE(pal && ntsc);
    const auto retimed = [](const TimecodeSample& sample, TranscodeFrameRate rate) {
        return rewriteTimecodeSample(sample, *exactFrameDuration(rate), *timecodeRate(rate), dropFrameCapable(rate),
                                     {2, 1});
    };
    const std::optional<TimecodeSample> fifty = retimed(*pal, TranscodeFrameRate::fps50);
    const std::optional<TimecodeSample> fiftyNine = retimed(*ntsc, TranscodeFrameRate::fps5994);
    ASSERT_TRUE(fifty && fiftyNine);
    EXPECT_EQ(frameNumber(*fifty), 180024);
    EXPECT_EQ(fifty->format.flags, 2u);
    EXPECT_EQ(frameNumber(*fiftyNine), 215784);
    EXPECT_EQ(fiftyNine->format.flags, 3u);
    EXPECT_EQ(recorder.linesTagged("[TRANSCODE]"),
              (std::vector<std::string>{"[TRANSCODE] timecode 01:00:00:12 re-timed 25 → 50 fps",
                                        "[TRANSCODE] timecode 01:00:00:00 re-timed 30 → 60 fps (drop-frame)"}));
}

// The reader returns the first sample of whichever track it is asked for, pictures included; it is
// the rewriter that turns down a wrong media type. The type apco is ProRes Proxy, which profile 0
// selects when the movies are made.
TEST_F(TimecodeTrackReader, APictureTrackIsNoTimecode) {
    const std::optional<TimecodeSample> picture = firstSample(path("pal.mov"), kPictureTrack);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format.mediaType, fourCharCode("vide"));
    EXPECT_EQ(picture->format.formatType, fourCharCode("apco"));
    EXPECT_EQ(rewriteTimecodeSample(*picture, {1, 50}, 50, false, {}), std::nullopt);
}

TEST_F(TimecodeTrackReader, NothingWithoutTheTrackOrTheMovie) {
    EXPECT_EQ(firstSample(path("plain.mov"), kTimecodeTrack), std::nullopt);
    EXPECT_EQ(firstSample(path("pal.mov"), 7), std::nullopt);
    EXPECT_EQ(firstSample(path("missing.mov"), kTimecodeTrack), std::nullopt);
    EXPECT_EQ(firstSample(write("text.mov", "not a movie at all\n"), kTimecodeTrack), std::nullopt);
    EXPECT_EQ(firstSample(write("empty.mov", {}), kTimecodeTrack), std::nullopt);
}

// A FIFO in the movie's place (a source the conversion read once already) would hold the
// open until some program writes it again.
TEST_F(TimecodeTrackReader, AFifoIsNotWaitedOn) {
    const QString fifo = path("live.mov");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Read on a thread of its own, so that a reader stuck in open shows up as a timeout and does
    // not hang the test program.
    auto read = std::async(std::launch::async, [&fifo] { return firstSample(fifo, kTimecodeTrack); });
    const bool ended = read.wait_for(test::kPatience) == std::future_status::ready;
    // An ASSERT would return at once, and the destructor of a future from std::async blocks until
    // its thread ends. The test has to carry on and free the reader first.
    EXPECT_TRUE(ended) << "waiting for a writer";
    if (!ended) {
        // A writer that comes and goes lets the open end.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // With O_NONBLOCK, opening a FIFO for writing fails when no reader has it open, so there
        // may be no descriptor to close.
        if (writer >= 0) ::close(writer);
    }
    EXPECT_EQ(read.get(), std::nullopt);
}

TEST_F(TimecodeTrackReader, ACutMovieGivesNothing) {
    const QByteArray movie = contents("faststart.mov");
    // An atom starts with a four-byte size and then its type, so stepping back 4 from the type
    // gives the start of the mdat atom. If mdat is not found, -1 - 4 = -5 fails the assertion
    // below. A cut at moovEnd + 8 keeps the size and type of mdat but none of its samples.
    const qsizetype moovEnd = movie.indexOf("mdat") - 4;
    ASSERT_GT(moovEnd, 0);
    // Cut inside the header, inside the sample tables, and after them but before the samples.
    for (qsizetype length : {qsizetype(4), qsizetype(40), moovEnd / 2, moovEnd + 8}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(firstSample(write("cut.mov", movie.left(length)), kTimecodeTrack), std::nullopt);
    }
}

// Damaged atoms lead the reader nowhere outside the file: each byte of the movie's header
// spoiled in turn gives a sample or nothing, never a crash or a read past the end.
TEST_F(TimecodeTrackReader, ASpoiltHeaderIsReadSafely) {
    const QByteArray movie = contents("faststart.mov");
    const qsizetype moovEnd = movie.indexOf("mdat") - 4;
    ASSERT_GT(moovEnd, 0);
    // Zero and 0xff push size, count and offset fields towards both extremes, one byte at a time.
    for (qsizetype at = 0; at < moovEnd; ++at)
        for (char spoilt : {char(0x00), char(0xff)}) {
            // Starts from the intact movie each time, so that only one byte is ever wrong.
            QByteArray damaged = movie;
            damaged[at] = spoilt;
            const std::optional<TimecodeSample> sample = firstSample(write("spoilt.mov", damaged), kTimecodeTrack);
            // Either outcome is accepted, since a byte that was already zero leaves the movie
            // intact and readable. What is checked is that no sample is larger than the whole
            // file, whatever size a spoilt table claims.
            if (sample) {
                EXPECT_LE(sample->data.size(), movie.size());
            }
        }
}

}  // namespace
}  // namespace orvelo
