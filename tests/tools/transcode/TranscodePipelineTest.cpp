/*
 * Converts small movies with transcodeMovie and checks what was written by reading it back. The
 * suite's set-up makes the sources once with ffmpeg in a temporary folder shared by the tests,
 * patching bytes where ffmpeg cannot write what a test needs. A test passes a source name to
 * convert, which opens a fresh output file and collects the error and the progress, then looks at
 * the movie through probe and stream or reads its atoms itself. ffmpeg and ffprobe must be on the
 * search path. The shared sources have to stay unchanged, so a test that needs a damaged one
 * patches a copy.
 */
#include "tools/transcode/TranscodePipeline.h"

#include "log/Log.h"
#include "tools/transcode/TimecodeTrackReader.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvelo {
namespace {

// The exit code means something only once finished is true: a program that did not start or ran
// out of time leaves finished false.
struct ToolRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs ffmpeg or ffprobe on a thread of its own: Qt starts a program with a vfork that the
// thread sanitizer cannot follow, after which it no longer sees the starting thread's locks.
ToolRun runTool(const QString& program, const QStringList& arguments) {
    ToolRun run;
    // The lambda writes to run by reference. Joining at once keeps run alive for the thread and
    // makes its results visible before they are returned.
    std::thread([&] {
        QProcess process;
        process.start(program, arguments);
        // Waits up to 60 s and needs no event loop, so it works on a plain thread. After a timeout
        // the QProcess destructor kills the program, so a hung tool cannot outlive the call.
        run.finished = process.waitForFinished(60000);
        run.exitCode = process.exitCode();
        run.output = process.readAllStandardOutput();
        run.errors = process.readAllStandardError();
    }).join();
    return run;
}

// Two-second sources made by ffmpeg (H.264 with AAC, as cameras and editors hand them over),
// converted through the pipeline and read back with ffprobe.
class TranscodePipeline : public testing::Test {
protected:
    // Order matters here: a copy can be made and patched only after its source exists. The
    // lengths, rates and start timecodes chosen here are the base of the frame counts and labels
    // that the tests expect.
    static void SetUpTestSuite() {
        folder = std::make_unique<QTemporaryDir>();
        const QStringList h264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
        make("pal.mov",
             {"-f", "lavfi", "-i", "testsrc2=d=2:s=320x180:r=25", "-f", "lavfi", "-i", "sine=d=2:r=44100", "-ac", "2",
              "-c:a", "aac", "-timecode", "01:00:00:12"},
             h264);
        // Ten seconds give 500 pictures at 50 fps, enough to show a drifting grid and to be
        // cancelled midway. The tiny frame keeps that quick.
        make("pal10s.mov", {"-f", "lavfi", "-i", "testsrc2=d=10:s=64x36:r=25"}, h264);
        make("sixty.mov", {"-f", "lavfi", "-i", "testsrc2=d=2:s=320x180:r=60"}, h264);
        // A bare stream knows no length of its own.
        make("bare.h264", {"-f", "lavfi", "-i", "testsrc2=d=2:s=320x180:r=25"}, h264 + QStringList{"-f", "h264"});
        // The semicolon in the timecode asks ffmpeg for drop-frame counting.
        make("ntsc.mov", {"-f", "lavfi", "-i", "testsrc2=d=2:s=320x180:r=30000/1001", "-timecode", "01:00:00;00"},
             h264);
        make("mono.mov",
             {"-f", "lavfi", "-i", "testsrc2=d=2:s=320x180:r=25", "-f", "lavfi", "-i", "sine=d=2:r=48000", "-ac", "1",
              "-c:a", "pcm_s16le"},
             h264);
        make("six.mov",
             {"-f", "lavfi", "-i", "testsrc2=d=2:s=320x180:r=25", "-f", "lavfi", "-i", "sine=d=2:r=48000", "-ac", "6",
              "-c:a", "pcm_s16le"},
             h264);
        // Ten pictures are enough, as only the size is checked. It is the one source that does not
        // fit the 720p box, while it fills the 1080p box exactly.
        make("large.mov", {"-f", "lavfi", "-i", "testsrc2=d=0.4:s=1920x1080:r=25"}, h264);
        // Made as ProRes 4444 rather than H.264, because the picture has to keep its alpha
        // channel.
        make("alpha.mov", {"-f", "lavfi", "-i", "testsrc2=d=2:s=320x180:r=25,format=yuva444p10le"},
             {"-c:v", "prores_ks", "-profile:v", "4"});
        make("sound.m4a", {"-f", "lavfi", "-i", "sine=d=2:r=48000", "-c:a", "aac"}, {});
        make("rotated.mov", {"-f", "lavfi", "-i", "testsrc2=d=2:s=320x180:r=25"}, h264);
        turnQuarter(path("rotated.mov"));
        QFile::copy(path("pal.mov"), path("pal24h.mov"));
        setTimecodeFlags(path("pal24h.mov"), 2);
        // Six channels that name no speaker, as a recorder's discrete tracks come: ffmpeg always
        // names six channels, so the copy's layout atom is made free space.
        QFile::copy(path("six.mov"), path("sixDiscrete.mov"));
        renameLastAtom(path("sixDiscrete.mov"), "chan", "free");
        QFile broken(path("broken.mov"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
    }
    // Deletes the folder with the sources and the converted movies; path must not be called after
    // this.
    static void TearDownTestSuite() { folder.reset(); }

    // ffmpeg applies options to the file named after them, so the order is inputs, then codec,
    // then the output path. An extra output option such as "-f h264" can therefore travel in
    // codec.
    static void make(const QString& name, const QStringList& inputs, const QStringList& codec) {
        const ToolRun ffmpeg = runTool("ffmpeg", QStringList{"-v", "error", "-y"} << inputs << codec << path(name));
        ASSERT_TRUE(ffmpeg.finished) << name.toStdString();
        ASSERT_EQ(ffmpeg.exitCode, 0) << ffmpeg.errors.toStdString();
    }

    // ffmpeg 5.1 writes no display matrix of its own: the first track header's matrix is set to
    // a quarter turn in place.
    static void turnQuarter(const QString& movie) {
        QFile file(movie);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const qsizetype header = bytes.indexOf("tkhd");
        // Also catches a search that found nothing (-1), and makes sure the four size bytes before
        // the type exist.
        ASSERT_GT(header, 4);
        // Row by row in fixed point: 0x10000 is 1.0 and 0xFFFF0000 is -1.0 with 16 fraction bits,
        // while the last column has 30, so 0x40000000 is 1.0. A point (x, y) goes to (-y, x), with
        // no shift added.
        const std::uint32_t matrix[9] = {0, 0x10000, 0, 0xFFFF0000u, 0, 0, 0, 0, 0x40000000};
        // The search finds the type, four bytes into the atom. In a version 0 track header the
        // matrix starts 48 bytes from the atom's start, after the times, the track ID, the
        // duration, the layer and the volume.
        qsizetype at = header - 4 + 48;
        for (std::uint32_t value : matrix)
            for (int shift = 24; shift >= 0; shift -= 8) bytes[at++] = char(value >> shift);
        // Reading moved the position to the end. The bytes are written over the old ones at the
        // same length, so the sizes and offsets stored in the movie still hold.
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // ffmpeg writes a timecode description's flags as 0 or 1 (drop frame): the sample description
    // ("tmcd", reserved, data reference 1, reserved) gets `flags` in place.
    static void setTimecodeFlags(const QString& movie, std::uint32_t flags) {
        QFile file(movie);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The length is given because the pattern contains zero bytes, which would end it early.
        // The longer pattern is needed because the bare letters "tmcd" can also stand elsewhere in
        // the movie, for example as the handler type.
        const qsizetype entry = bytes.lastIndexOf(QByteArray("tmcd\0\0\0\0\0\0\0\x01", 12));
        ASSERT_GT(entry, 0);
        // From the type, 12 bytes of the pattern and 4 reserved bytes come first, so the flags sit
        // at 16 to 19, high byte first.
        for (int i = 0; i < 4; ++i) bytes[entry + 16 + i] = char(flags >> (24 - 8 * i));
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Both types must have four characters, or the bytes after the atom would move and the stored
    // offsets would no longer fit. Searching from the end meets the movie's index, which ffmpeg
    // writes after the media here, before a chance match in the media data.
    static void renameLastAtom(const QString& movie, const char* type, const char* newType) {
        QFile file(movie);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const qsizetype atom = bytes.lastIndexOf(type);
        ASSERT_GT(atom, 4);
        bytes.replace(atom, 4, newType);
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QString path(const QString& name) { return folder->filePath(name); }

    struct Result {
        // Empty after success and after a cancel alike; a cancelled run shows in the progress and
        // in the unreadable movie.
        std::optional<QString> error;
        QString movie;
        // In the order of the calls.
        std::vector<double> progress;
    };

    // The default for cancel is a temporary that lives until the call is over, which is long
    // enough because transcodeMovie has returned by then. onProgress runs after the fraction is
    // stored, inside the lock.
    static Result convert(const QString& source, TranscodePreset preset, TranscodeResolution resolution,
                          TranscodeFrameRate rate, const std::atomic<bool>& cancel = std::atomic<bool>(false),
                          const std::function<void()>& onProgress = {}, double duration = 2.0) {
        // Numbers the outputs across the whole suite. O_EXCL below refuses an existing file, so a
        // name must not come twice.
        static int count = 0;
        Result result;
        result.movie = path(QString("out%1.mov").arg(++count));
        const int fd = ::open(result.movie.toUtf8().constData(), O_RDWR | O_CREAT | O_EXCL, 0644);
        EXPECT_GE(fd, 0);
        // Lets the callback come from another thread than the one that called convert.
        std::mutex mutex;
        const TranscodeRequest request{path(source), fd, preset, resolution, rate, duration};
        result.error = transcodeMovie(request, cancel, [&](double fraction) {
            std::lock_guard lock(mutex);
            result.progress.push_back(fraction);
            if (onProgress) onProgress();
        });
        ::close(fd);
        return result;
    }

    // Output that is not JSON gives an empty object instead of an error, so a movie that cannot be
    // read shows up as missing values in the checks that follow.
    static QJsonObject probe(const QString& movie, const QStringList& extra = {}) {
        const ToolRun ffprobe = runTool(
            "ffprobe", QStringList{"-v", "error", "-of", "json", "-show_streams", "-show_format"} << extra << movie);
        EXPECT_TRUE(ffprobe.finished);
        return QJsonDocument::fromJson(ffprobe.output).object();
    }

    // Takes the first stream of the type. Without one the object is empty, which a test can use to
    // show that a track is absent.
    static QJsonObject stream(const QJsonObject& probed, const QString& type) {
        for (const QJsonValue& value : probed["streams"].toArray())
            if (value["codec_type"].toString() == type) return value.toObject();
        return {};
    }

    // Hashed before and after a conversion to show that the source was not written to.
    static QByteArray checksum(const QString& name) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    // Held by pointer so that the folder is made in the set-up rather than at program start.
    static inline std::unique_ptr<QTemporaryDir> folder;
};

// The rows also cover the size rules in a real conversion: a 320x180 source stays as it is under
// both boxes, and 1920x1080 shrinks for 720p but not for 1080p.
TEST_F(TranscodePipeline, WritesEachFlavourAtItsSize) {
    struct Case {
        const char* source;
        TranscodePreset preset;
        TranscodeResolution resolution;
        const char* tag;
        const char* pixelFormat;  // as FFmpeg's decoder reads it back: 4444 at 12 bits, with alpha
        int width;
        int height;
    };
    for (const Case& c : {
             Case{"pal.mov", TranscodePreset::proResProxy, TranscodeResolution::original, "apco", "yuv422p10le", 320,
                  180},
             Case{"pal.mov", TranscodePreset::proResLT, TranscodeResolution::original, "apcs", "yuv422p10le", 320, 180},
             Case{"pal.mov", TranscodePreset::proRes422, TranscodeResolution::hd720, "apcn", "yuv422p10le", 320, 180},
             Case{"pal.mov", TranscodePreset::proResHQ, TranscodeResolution::hd1080, "apch", "yuv422p10le", 320, 180},
             Case{"alpha.mov", TranscodePreset::proRes4444, TranscodeResolution::original, "ap4h", "yuva444p12le", 320,
                  180},
             Case{"large.mov", TranscodePreset::proResHQ, TranscodeResolution::hd720, "apch", "yuv422p10le", 1280, 720},
             Case{"large.mov", TranscodePreset::proResProxy, TranscodeResolution::hd1080, "apco", "yuv422p10le", 1920,
                  1080},
         }) {
        SCOPED_TRACE(testing::Message() << c.source << " " << c.tag << " " << int(c.resolution));
        const QByteArray before = checksum(c.source);
        const Result result = convert(c.source, c.preset, c.resolution, TranscodeFrameRate::original);
        // The text after << is evaluated only when the check fails, that is when there is an error
        // to dereference.
        ASSERT_EQ(result.error, std::nullopt) << result.error->toStdString();
        const QJsonObject video = stream(probe(result.movie), "video");
        EXPECT_EQ(video["codec_name"].toString(), "prores");
        EXPECT_EQ(video["codec_tag_string"].toString(), c.tag);
        EXPECT_EQ(video["pix_fmt"].toString(), c.pixelFormat);
        EXPECT_EQ(video["width"].toInt(), c.width);
        EXPECT_EQ(video["height"].toInt(), c.height);
        EXPECT_EQ(checksum(c.source), before);
    }
}

// Packet durations read back must be exactly one frame of the new rate: no rounding drift.
TEST_F(TranscodePipeline, ReTimedPicturesLieOnTheExactGrid) {
    // The frame count is the number of grid steps that begin before the source ends. At 23.976 the
    // 48th picture starts at 47 × 1001/24000 = 1.96 s, still inside the two seconds. The bare
    // stream ends with its last picture at 49/25 = 1.96 s, step 98 of the 50 fps grid, which makes
    // 99 counting from 0.
    struct Case {
        const char* source;
        TranscodeFrameRate rate;
        int frames;
        std::int64_t frameNumerator;  // one frame is frameNumerator / frameDenominator s
        std::int64_t frameDenominator;
    };
    for (const Case& c : {
             Case{"pal10s.mov", TranscodeFrameRate::fps50, 500, 1, 50},
             Case{"sixty.mov", TranscodeFrameRate::fps30, 60, 1, 30},
             Case{"pal.mov", TranscodeFrameRate::fps23976, 48, 1001, 24000},
             Case{"pal.mov", TranscodeFrameRate::original, 50, 1, 25},
             Case{"ntsc.mov", TranscodeFrameRate::fps2997, 60, 1001, 30000},
             // Without a length, the grid runs on to the last picture, shown once.
             Case{"bare.h264", TranscodeFrameRate::fps50, 99, 1, 50},
         }) {
        SCOPED_TRACE(testing::Message() << c.source << " → " << int(c.rate));
        const Result result = convert(c.source, TranscodePreset::proResProxy, TranscodeResolution::original, c.rate);
        ASSERT_EQ(result.error, std::nullopt) << result.error->toStdString();
        const QJsonObject probed =
            probe(result.movie, {"-select_streams", "v:0", "-show_entries", "packet=pts,duration"});
        // ffprobe gives the time base as a text such as "1/24000". Packet times are whole numbers
        // of that unit.
        const QStringList base = stream(probed, "video")["time_base"].toString().split('/');
        ASSERT_EQ(base.size(), 2);
        const std::int64_t baseNumerator = base[0].toLongLong();
        const std::int64_t baseDenominator = base[1].toLongLong();
        const QJsonArray packets = probed["packets"].toArray();
        EXPECT_EQ(packets.size(), c.frames);
        for (int i = 0; i < packets.size(); ++i) {
            const std::int64_t duration = packets[i]["duration"].toVariant().toLongLong();
            const std::int64_t pts = packets[i]["pts"].toVariant().toLongLong();
            // Cross-multiplied so that no division rounds. With a time base of 1/24000, a frame of
            // 1001/24000 s lasts 1001 ticks, and both sides are 1001 × 24000.
            EXPECT_EQ(duration * baseNumerator * c.frameDenominator, baseDenominator * c.frameNumerator) << i;
            // Each time is compared with i whole frames from zero, not with the packet before it,
            // so small errors cannot add up unseen.
            EXPECT_EQ(pts * baseNumerator * c.frameDenominator, i * baseDenominator * c.frameNumerator) << i;
        }
    }
}

// Re-timing to 50 fps runs alongside, which shows that a new picture rate leaves the sound's rate
// and length alone.
TEST_F(TranscodePipeline, SoundBecomes24BitPCMAtTheSourcesRateAndChannels) {
    struct Case {
        const char* source;
        int rate;
        int channels;
    };
    for (const Case& c : {Case{"pal.mov", 44100, 2}, Case{"mono.mov", 48000, 1}, Case{"six.mov", 48000, 6}}) {
        SCOPED_TRACE(c.source);
        const Result result =
            convert(c.source, TranscodePreset::proResProxy, TranscodeResolution::original, TranscodeFrameRate::fps50);
        ASSERT_EQ(result.error, std::nullopt) << result.error->toStdString();
        const QJsonObject probed = probe(result.movie);
        const QJsonObject sound = stream(probed, "audio");
        EXPECT_EQ(sound["codec_name"].toString(), "pcm_s24le");
        // ffprobe writes the sample rate as a text but the channel count as a number, hence the
        // two ways of reading them.
        EXPECT_EQ(sound["sample_rate"].toString().toInt(), c.rate);
        EXPECT_EQ(sound["channels"].toInt(), c.channels);
        // AAC comes in frames of 1024 samples, 0.023 s at 44100 Hz, so the length need not match
        // to the sample.
        EXPECT_NEAR(sound["duration"].toString().toDouble(), 2.0, 0.05);
    }
}

// The layout tag of the movie's channel layout atom ("chan": version and flags, then the tag);
// none without one.
std::optional<std::uint32_t> channelLayoutTag(const QString& movie) {
    QFile file(movie);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    const qsizetype atom = bytes.lastIndexOf("chan");
    // A failed search gives -1 and ends here too. Twelve bytes are needed from the type on: the
    // type, version and flags, and the tag.
    if (atom < 4 || atom + 12 > bytes.size()) return std::nullopt;
    std::uint32_t tag = 0;
    // Stored high byte first. The cast keeps a byte above 127 from being sign-extended and
    // flooding the upper bits.
    for (int i = 8; i < 12; ++i) tag = tag << 8 | std::uint8_t(bytes[atom + i]);
    return tag;
}

TEST_F(TranscodePipeline, ChannelsThatNameNoSpeakerAreDescribedAsDiscreteInOrder) {
    // The upper 16 bits name the layout and the lower 16 hold the channel count, so six channels
    // give 147 × 65536 + 6 = 9633798.
    constexpr std::uint32_t kDiscreteInOrder = 147u << 16;
    struct Case {
        const char* source;
        TranscodeFrameRate rate;
        int channels;
        bool named;  // named speakers keep the layout the muxer writes for them
    };
    for (const Case& c : {Case{"sixDiscrete.mov", TranscodeFrameRate::original, 6, false},
                          Case{"sixDiscrete.mov", TranscodeFrameRate::fps50, 6, false},
                          Case{"six.mov", TranscodeFrameRate::original, 6, true},
                          Case{"mono.mov", TranscodeFrameRate::original, 1, true}}) {
        SCOPED_TRACE(testing::Message() << c.source << " at " << int(c.rate));
        const Result result = convert(c.source, TranscodePreset::proResProxy, TranscodeResolution::original, c.rate);
        ASSERT_EQ(result.error, std::nullopt) << result.error->toStdString();
        const std::optional<std::uint32_t> tag = channelLayoutTag(result.movie);
        ASSERT_TRUE(tag);
        // The mask drops the channel count, so a named layout fails if it uses the discrete one
        // for whatever number of channels.
        if (c.named)
            EXPECT_NE(*tag & 0xffff0000u, kDiscreteInOrder);
        else
            EXPECT_EQ(*tag, kDiscreteInOrder | std::uint32_t(c.channels));
        // The movie with its description grown still reads whole.
        const QJsonObject sound = stream(probe(result.movie), "audio");
        EXPECT_EQ(sound["channels"].toInt(), c.channels);
        EXPECT_NEAR(sound["duration"].toString().toDouble(), 2.0, 0.05);
        // Decodes the whole movie and throws the result away. Sample offsets that no longer fit
        // after the atom grew would give errors here, where reading the headers alone could still
        // succeed.
        const ToolRun decode = runTool("ffmpeg", {"-v", "error", "-i", result.movie, "-f", "null", "-"});
        EXPECT_TRUE(decode.finished);
        EXPECT_EQ(decode.exitCode, 0);
        EXPECT_EQ(decode.errors, QByteArray());
    }
}

// The sample must hold at least four bytes, high byte first. They are joined as unsigned values,
// so a byte above 127 does not spill into the others.
std::int32_t frameNumber(const TimecodeSample& sample) {
    const auto byte = [&sample](int i) { return std::uint32_t(std::uint8_t(sample.data[i])); };
    return std::int32_t(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
}

// Passing through keeps the source's number and flags; re-timing counts the same moment in the new
// rate. 01:00:00:12 at 25 is 3600 × 25 + 12 = 90012, and at 50 fps the 12 frames become 24, giving
// 180024. Drop-frame skips 2 numbers in 54 of an hour's 60 minutes at 30 a second, so 108000 - 108
// = 107892; at 60 it skips 4, so 216000 - 216 = 215784.
TEST_F(TranscodePipeline, TimecodePassesThroughOrIsReTimed) {
    struct Case {
        const char* source;
        TranscodeFrameRate rate;
        const char* label;
        std::int32_t frameNumber;
        std::uint32_t quanta;
        const char* logged;   // the re-timing line, or none when passed through
        std::uint32_t flags;  // of the timecode description: bit 0 drop frame, bit 1 24-hour maximum
    };
    for (const Case& c : {
             Case{"pal.mov", TranscodeFrameRate::original, "01:00:00:12", 90012, 25, nullptr, 0},
             Case{"pal24h.mov", TranscodeFrameRate::original, "01:00:00:12", 90012, 25, nullptr, 2},
             Case{"pal.mov", TranscodeFrameRate::fps25, "01:00:00:12", 90012, 25, nullptr, 0},
             Case{"ntsc.mov", TranscodeFrameRate::fps2997, "01:00:00;00", 107892, 30, nullptr, 1},
             Case{"pal.mov", TranscodeFrameRate::fps50, "01:00:00:24", 180024, 50,
                  "[TRANSCODE] timecode 01:00:00:12 re-timed 25 → 50 fps", 2},
             Case{"ntsc.mov", TranscodeFrameRate::fps5994, "01:00:00;00", 215784, 60,
                  "[TRANSCODE] timecode 01:00:00:00 re-timed 30 → 60 fps (drop-frame)", 3},
             Case{"ntsc.mov", TranscodeFrameRate::fps30, "01:00:00:00", 108000, 30,
                  "[TRANSCODE] timecode 01:00:00:00 re-timed 30 → 30 fps", 2},
         }) {
        SCOPED_TRACE(testing::Message() << c.source << " → " << int(c.rate));
        // Made before the conversion and anew for each row, so the lines compared below belong to
        // this row alone.
        log::Recorder recorder;
        const Result result = convert(c.source, TranscodePreset::proResProxy, TranscodeResolution::original, c.rate);
        ASSERT_EQ(result.error, std::nullopt) << result.error->toStdString();
        const QJsonObject timecode = stream(probe(result.movie), "data");
        EXPECT_EQ(timecode["codec_tag_string"].toString(), "tmcd");
        EXPECT_EQ(timecode["tags"]["timecode"].toString(), c.label);
        // ffprobe prints the track's ID in hexadecimal, hence base 16.
        const std::optional<TimecodeSample> sample =
            firstSample(result.movie, timecode["id"].toString().toUInt(nullptr, 16));
        ASSERT_TRUE(sample);
        EXPECT_EQ(frameNumber(*sample), c.frameNumber);
        EXPECT_EQ(sample->format.frameQuanta, c.quanta);
        EXPECT_EQ(sample->format.flags, c.flags);
        const std::vector<std::string> lines = recorder.linesTagged("[TRANSCODE]");
        EXPECT_EQ(lines, c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
    }
}

TEST_F(TranscodePipeline, TimecodeThatCannotBeReTimedIsDropped) {
    log::Recorder recorder;
    // The picture is re-timed, but the source's timecode track is not a 32-bit timecode the
    // rewrite can read: its first sample is cut to nothing in the copy.
    QFile::copy(path("pal.mov"), path("cut.mov"));
    QFile cut(path("cut.mov"));
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    QByteArray bytes = cut.readAll();
    // The timecode track's sample size table ("stsz": version, flags, size 4) says size 0.
    const qsizetype table = bytes.lastIndexOf(QByteArray("stsz\0\0\0\0\0\0\0\x04", 12));
    ASSERT_GT(table, 0);
    bytes[table + 11] = 0;
    ASSERT_TRUE(cut.seek(0));
    cut.write(bytes);
    // Flushes the patched bytes to disk before the pipeline opens the copy.
    cut.close();
    const Result result =
        convert("cut.mov", TranscodePreset::proResProxy, TranscodeResolution::original, TranscodeFrameRate::fps50);
    ASSERT_EQ(result.error, std::nullopt) << result.error->toStdString();
    const QJsonObject probed = probe(result.movie);
    EXPECT_TRUE(stream(probed, "data").isEmpty());
    // 2 s at 50 fps: losing the timecode costs no picture and does not fail the conversion.
    EXPECT_EQ(stream(probed, "video")["nb_frames"].toString(), "100");
    EXPECT_EQ(recorder.linesTagged("[TRANSCODE]"),
              std::vector<std::string>{"[TRANSCODE] timecode track could not be re-timed — dropped"});
}

TEST_F(TranscodePipeline, KeepsTheSourcesRotation) {
    const Result result =
        convert("rotated.mov", TranscodePreset::proResProxy, TranscodeResolution::original, TranscodeFrameRate::fps50);
    ASSERT_EQ(result.error, std::nullopt) << result.error->toStdString();
    // Gives 0 when the stream carries no display matrix.
    const auto rotation = [](const QJsonObject& video) {
        for (const QJsonValue& data : video["side_data_list"].toArray())
            if (data["side_data_type"].toString() == "Display Matrix") return data["rotation"].toInt();
        return 0;
    };
    const int source = rotation(stream(probe(path("rotated.mov")), "video"));
    // Without this the test would pass on a source that was never turned, as 0 equals 0.
    EXPECT_NE(source, 0);
    EXPECT_EQ(rotation(stream(probe(result.movie), "video")), source);
}

TEST_F(TranscodePipeline, SourcesWithoutAReadablePictureFail) {
    struct Case {
        const char* source;
        // The exact text is checked where the pipeline has its own wording to give; the other two
        // sources need just some text to show.
        std::optional<QString> error;  // none: any text
    };
    for (const Case& c : {Case{"sound.m4a", QString("no video track")}, Case{"broken.mov", std::nullopt},
                          Case{"missing.mov", std::nullopt}}) {
        SCOPED_TRACE(c.source);
        const Result result =
            convert(c.source, TranscodePreset::proResHQ, TranscodeResolution::original, TranscodeFrameRate::original);
        ASSERT_TRUE(result.error);
        EXPECT_FALSE(result.error->isEmpty());
        if (c.error) {
            EXPECT_EQ(*result.error, *c.error);
        }
        // The failure has to come before the first picture is reported.
        EXPECT_TRUE(result.progress.empty());
    }
}

TEST_F(TranscodePipeline, ProgressRisesToOneOncePerPicture) {
    struct Case {
        double duration;  // the row's length
        // The 50th picture starts at 49/50 = 0.98 s, which is 0.49 of two seconds. Against one
        // millisecond it is far past the end and held at 1.
        double halfway;   // after the 50th of 100 pictures, the last at 0.98 s
    };
    // A length of 0 counts as a millisecond: every picture after the first is past the end.
    for (const Case& c : {Case{2.0, 0.49}, Case{0.0, 1.0}}) {
        SCOPED_TRACE(c.duration);
        const Result result = convert("pal.mov", TranscodePreset::proResProxy, TranscodeResolution::original,
                                      TranscodeFrameRate::fps50, std::atomic<bool>(false), {}, c.duration);
        ASSERT_EQ(result.error, std::nullopt);
        ASSERT_EQ(result.progress.size(), 101u);  // 100 pictures, then the finished movie
        // Equal neighbours are allowed, since with a length of 0 the fraction stays at 1 from the
        // second picture on.
        for (std::size_t i = 1; i < result.progress.size(); ++i) EXPECT_GE(result.progress[i], result.progress[i - 1]);
        EXPECT_DOUBLE_EQ(result.progress.front(), 0.0);
        EXPECT_DOUBLE_EQ(result.progress[49], c.halfway);
        EXPECT_DOUBLE_EQ(result.progress.back(), 1.0);
    }
}

TEST_F(TranscodePipeline, AMovieThatCannotBeWrittenFailsWithTheSystemsText) {
    const QString readOnly = path("readonly.mov");
    // Creates an empty file and closes it at the end of the statement, so that the next line can
    // open it for reading.
    QFile(readOnly).open(QIODevice::WriteOnly);
    const int readOnlyFd = ::open(readOnly.toUtf8().constData(), O_RDONLY);
    // The system answers a write to either descriptor with the same error: -1 is no open file, and
    // the other was not opened for writing.
    for (const int fd : {-1, readOnlyFd}) {
        SCOPED_TRACE(fd);
        const std::atomic<bool> cancel{false};
        const std::optional<QString> error =
            transcodeMovie({path("pal.mov"), fd, TranscodePreset::proResProxy, TranscodeResolution::original,
                            TranscodeFrameRate::original, 2.0},
                           cancel, [](double) {});
        EXPECT_EQ(error, QString("Bad file descriptor"));
    }
    ::close(readOnlyFd);
}

TEST_F(TranscodePipeline, CancelReturnsPromptlyWithoutAFinishedMovie) {
    std::atomic<bool> cancel{false};
    const auto started = std::chrono::steady_clock::now();
    // The flag is set from within the first progress call, so the cancel arrives while pictures
    // are being converted and not before the start. That call also leaves at least one fraction to
    // look at below.
    const Result result = convert("pal10s.mov", TranscodePreset::proResHQ, TranscodeResolution::original,
                                  TranscodeFrameRate::fps50, cancel, [&cancel] { cancel.store(true); });
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // A cancel is not reported as an error, so a caller has to look at its own flag to tell it
    // from a finished movie.
    EXPECT_EQ(result.error, std::nullopt);
    // The full movie would have 500 pictures, and the closing 1.0 is kept for a finished one.
    EXPECT_LT(result.progress.size(), 500u);
    EXPECT_NE(result.progress.back(), 1.0);
    // No index was written: the movie does not open.
    const ToolRun ffprobe = runTool("ffprobe", {"-v", "error", result.movie});
    ASSERT_TRUE(ffprobe.finished);
    EXPECT_NE(ffprobe.exitCode, 0);
}

}  // namespace
}  // namespace orvelo
