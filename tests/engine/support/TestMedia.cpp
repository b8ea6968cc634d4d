/*
 * Makes test clips with ffmpeg when they are first asked for and keeps them in a cache folder that
 * outlives the process. A recipe is a file name with ffmpeg arguments; testMediaPath() hashes the
 * arguments into the cached name, runs ffmpeg if that file is missing and returns its path, or an
 * empty string on failure. The functions in `media` only build recipes, mostly from generated
 * pictures with a frame-number band and from generated sound. Damaged, cut and edited copies go to
 * a scratch folder instead, which is removed when the process exits normally.
 */
#include "TestMedia.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>

#include "FrameBand.h"

// POSIX leaves this declaration to the program. It is passed on so that ffmpeg runs with the
// test's own environment.
extern char** environ;

namespace orvelo::engine::test {

namespace fs = std::filesystem;

namespace {

// Bump when a recipe's meaning changes without its arguments changing.
constexpr const char* kCacheGeneration = "1";

// Cached files are found by this value, so any change to the calculation makes every clip anew
// under another name.
uint64_t stableHash(const std::string& text) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a: the same value in every build
    // The unsigned char keeps bytes above 127 from being sign-extended into the upper bits. The
    // product wraps at 64 bits, which is defined for unsigned types.
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// The user id keeps users who share a temporary folder out of each other's files. A folder that
// already exists is no error.
fs::path cacheFolder() {
    const fs::path folder = fs::temp_directory_path() / ("orvelo-test-media-" + std::to_string(getuid()));
    fs::create_directories(folder);
    return folder;
}

// Runs ffmpeg with its output in `logPath`; true on exit status 0.
bool runFfmpeg(const std::vector<std::string>& arguments, const fs::path& logPath) {
    // The first element is the program's own name, argv[0]. -nostdin keeps ffmpeg from reading the
    // test's input, and -y lets it overwrite a file without asking.
    std::vector<std::string> all{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must stay unchanged until the process
    // is spawned.
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Comes after the open, so that errors land in the same log as the output.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // A signal may interrupt the wait; trying again avoids leaving the child uncollected and
    // `status` unset.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An ffmpeg ended by a signal counts as failed too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of this process's own that lives as long as the object.
struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvelo-scratch-XXXXXX").string();
        // mkdtemp replaces the six X's in the string itself. If it fails, `path` stays empty and
        // the destructor removes nothing.
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // The overload with an error code, since an exception leaving a destructor would end the
        // process.
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

// Inputs come before the encoding because ffmpeg applies options to the next file named. The
// output file follows last, added by testMediaPath().
MediaRecipe movie(std::string name, std::vector<std::string> inputs, std::vector<std::string> encoding) {
    inputs.insert(inputs.end(), encoding.begin(), encoding.end());
    return {std::move(name), std::move(inputs)};
}

}  // namespace

std::string testMediaPath(const MediaRecipe& recipe) {
    std::string key = kCacheGeneration;
    // The separator keeps the argument boundaries in the key: without it "ab", "c" and "a", "bc"
    // would hash alike.
    for (const auto& argument : recipe.arguments) key += '\x1f' + argument;
    const fs::path name = recipe.fileName;
    // Sixteen hexadecimal digits and the terminating zero.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stableHash(key)));
    const fs::path folder = cacheFolder();
    const fs::path target = folder / (name.stem().string() + "-" + hash + name.extension().string());
    // A file under this name is complete, because only the rename at the end puts one here.
    if (fs::exists(target)) return target.string();

    // Made under a name of this process and renamed into place, so that test processes
    // running side by side never see half a file.
    const std::string unique = std::to_string(getpid());
    // The extension stays last because ffmpeg chooses the container by it: still.png is made as
    // still-, the hash, a dot, the process id and .partial.png.
    const fs::path partial =
        folder / (name.stem().string() + "-" + hash + "." + unique + ".partial" + name.extension().string());
    const fs::path logPath = folder / (name.stem().string() + "-" + hash + "." + unique + ".log");
    std::vector<std::string> arguments = recipe.arguments;
    arguments.push_back(partial.string());
    const bool made = runFfmpeg(arguments, logPath);
    if (!made) {
        std::cerr << "ffmpeg could not make " << recipe.fileName << ":\n" << fileText(logPath) << std::endl;
        std::error_code ignored;
        fs::remove(partial, ignored);
        fs::remove(logPath, ignored);
        return {};
    }
    fs::remove(logPath);
    // Within one folder the rename is a single step. If another process was quicker, its file is
    // replaced by one made from the same recipe.
    fs::rename(partial, target);
    return target.string();
}

std::string scratchFolder() {
    // Made at the first call and shared by the whole process; its destructor runs at normal exit.
    static ScratchFolder folder;
    return folder.path.string();
}

// A file of the same name is overwritten. The stream closes on return, so the bytes have been
// handed to the system before the caller opens the path.
std::string writeScratchFile(const std::string& name, const std::string& bytes) {
    const fs::path path = fs::path(scratchFolder()) / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return path.string();
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Overwrites `length` bytes from offset `at` with noise and leaves the rest as it was. A range
// that runs past the end makes the copy longer.
std::string damagedCopy(const std::string& path, const std::string& name, int64_t at, int64_t length) {
    const fs::path copy = fs::path(scratchFolder()) / name;
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    // Opened for reading as well, because opening for output alone would empty the file.
    std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(at);
    // The fixed seed gives the same damage in every run, as the standard fixes this generator's
    // sequence.
    std::mt19937 noise(20261213);
    for (int64_t i = 0; i < length; ++i) file.put(char(noise() & 0xff));
    return copy.string();
}

std::string cutCopy(const std::string& path, const std::string& name, int64_t length) {
    const fs::path copy = fs::path(scratchFolder()) / name;
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    // Only a length below the file's size cuts; a greater one would fill up with zeros.
    fs::resize_file(copy, uintmax_t(length));
    return copy.string();
}

// Edits a real 320x180 clip so that its frame headers, and on request the container too, state
// 16384x16384 while the compressed data stay small. Each replacement is as long as what it
// replaces, so the offsets stored in the container still hold.
std::string movieClaiming16384(bool inContainer) {
    const std::string movie = testMediaPath(
        {"mjpeg-320x180.mov", {"-f", "lavfi", "-i", "testsrc=s=320x180:r=25:d=2", "-c:v", "mjpeg", "-q:v", "5"}});
    std::ifstream in(movie, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // 320 is 0x0140 and becomes the bytes 01 40; 16384 is 0x4000 and becomes 40 00.
    const auto bigEndian16 = [](unsigned value) { return std::string{char(value >> 8), char(value & 0xFF)}; };
    const std::string claimed = bigEndian16(16384) + bigEndian16(16384);
    // A baseline frame header: marker, length, precision, then height and width.
    const std::string frameSize = bigEndian16(180) + bigEndian16(320);
    // Two bytes of marker, two of length and one of precision put the size at offset 5. Comparing
    // it with the true size passes over the same two bytes where they occur by chance in other
    // data.
    for (size_t at = bytes.find("\xFF\xC0"); at != std::string::npos; at = bytes.find("\xFF\xC0", at + 2))
        if (bytes.compare(at + 5, 4, frameSize) == 0) bytes.replace(at + 5, 4, claimed);
    if (inContainer) {
        const size_t description = bytes.find("stsd");
        // The sample description stores width before height, the other way round from the JPEG
        // header. The search starts at "stsd" so that an equal byte pattern earlier in the file is
        // left alone.
        const size_t size = bytes.find(bigEndian16(320) + bigEndian16(180), description);
        if (description != std::string::npos && size != std::string::npos) bytes.replace(size, 4, claimed);
    }
    return writeScratchFile(inContainer ? "claims-16384.mov" : "frames-claim-16384.mov", bytes);
}

namespace {

// Options shared by the lavfi sources, to be put after the filter's name and "=" or ":".
// std::to_string writes six decimals, so 0.04 becomes 0.040000.
std::string sourceArguments(const std::string& rate, double seconds, int width, int height) {
    return "size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=" + rate +
           ":duration=" + std::to_string(seconds);
}

// A lavfi graph: `body` (a source filter of `width` × `height`) with the frame-number band
// over its top. The band covers the top of the picture: kFrameBandBits cells across, most
// significant bit on the left, white for 1 and black for 0, in limited range. It is drawn one
// pixel per cell and widened, then laid over the body: worked out for every pixel of a UHD
// picture, the same band took three times as long as encoding the clip.
std::vector<std::string> bandedInput(const std::string& body, const std::string& rate, double seconds, int width,
                                     int height) {
    // The small subtraction keeps rounding from adding a row: 18.0000000001 gives 18 rows, while
    // 18.2 gives 19.
    const int bandRows = int(std::ceil(height * kFrameBandHeightFraction - 1e-6));
    // Column X shows bit kFrameBandBits - 1 - X of the frame number N. For frame 5 the rightmost
    // cell is 5 mod 2 = 1, the next floor(5/2) mod 2 = 0 and the next floor(5/4) mod 2 = 1. The
    // quotes keep the commas of the expression from ending the filter, and neighbor scaling keeps
    // the cell edges sharp.
    const std::string band = "color=c=black:" + sourceArguments(rate, seconds, kFrameBandBits, 1) +
                             ",format=yuv444p,geq=lum='if(mod(floor(N/pow(2," + std::to_string(kFrameBandBits - 1) +
                             "-X)),2),235,16)':cb=128:cr=128,scale=" + std::to_string(width) + ":" +
                             std::to_string(bandRows) + ":flags=neighbor";
    // overlay places the band at the top left by default. Working in 4:4:4 spares both layers a
    // loss of colour detail before the encoder's own format applies.
    const std::string graph = body + ",format=yuv444p[body];" + band + "[band];[body][band]overlay=format=yuv444";
    return {"-f", "lavfi", "-i", graph};
}

}  // namespace

std::vector<std::string> frameNumberedVideoInput(const std::string& rate, double seconds, int width, int height) {
    return bandedInput("testsrc2=" + sourceArguments(rate, seconds, width, height), rate, seconds, width, height);
}

std::vector<std::string> frameNumberedFlatInput(const std::string& rate, double seconds, int luma, int width,
                                                int height) {
    // The gray only supplies a picture: lutyuv then sets each luma sample to the value given. It
    // runs after the conversion to yuv444p, so `luma` is a code value of that format.
    return bandedInput("color=c=gray:" + sourceArguments(rate, seconds, width, height) +
                           ",format=yuv444p,lutyuv=y=" + std::to_string(luma),
                       rate, seconds, width, height);
}

std::vector<std::string> audioRampInput(int channels, int sampleRate, double seconds) {
    // Channel c ramps from -1 towards 1 with its own offset, so that swapped channels show.
    std::string expressions;
    // The ramp repeats every 480 samples, which is 100 times a second at 48000 Hz. Channel 1
    // starts 40 samples in, at -1 + 2 * 40 / 480 = -0.833. Offsets differ for channels 0 to 11;
    // channel 12 would equal channel 0. A bar separates the channels, and the comma is escaped
    // because it would otherwise end the filter.
    for (int c = 0; c < channels; ++c) {
        if (c > 0) expressions += "|";
        expressions += "-1+2*mod(n+" + std::to_string(c * 40) + "\\,480)/480";
    }
    return {"-f", "lavfi", "-i",
            "aevalsrc=exprs=" + expressions + ":s=" + std::to_string(sampleRate) + ":d=" + std::to_string(seconds)};
}

namespace media {

namespace {
// Takes `a` by value, so a caller can move a list in and spare the copy.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

// At 25 frames a second, -g 50 allows up to two seconds between key frames, so a seek may have to
// decode many frames before its target. The B-frames make decoding order differ from display
// order.
MediaRecipe h264LongGop25() {
    return movie("band25-h264.mov", join(frameNumberedVideoInput("25", 6), audioRampInput(2, 48000, 6)),
                 {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "50", "-bf", "2", "-crf", "18",
                  "-c:a", "pcm_s24le", "-timecode", "01:00:00:00"});
}

MediaRecipe mpeg2ProgramStream() {
    return movie("band25-mpeg2.mpg", frameNumberedVideoInput("25", 8),
                 {"-c:v", "mpeg2video", "-q:v", "2", "-g", "50", "-bf", "2", "-f", "mpeg"});
}

MediaRecipe h264TransportStream() {
    return movie(
        "band25-h264.ts", frameNumberedVideoInput("25", 8),
        {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "50", "-bf", "2", "-crf", "18"});
}

// The minimum distance and the disabled scene-cut detection prevent extra key frames: of the 200
// frames, only 0 and 100 are key frames.
MediaRecipe h264VeryLongGop() {
    return movie("band25-h264-gop100.mp4", frameNumberedVideoInput("25", 8),
                 {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "100", "-keyint_min", "100",
                  "-sc_threshold", "0", "-bf", "3", "-crf", "18"});
}

// The semicolon in the timecode is what marks it as drop-frame.
MediaRecipe proRes2997DropFrame() {
    return movie("band2997-prores.mov", join(frameNumberedVideoInput("30000/1001", 3), audioRampInput(6, 48000, 3)),
                 {"-c:v", "prores_ks", "-profile:v", "2", "-pix_fmt", "yuv422p10le", "-c:a", "pcm_s16le", "-timecode",
                  "01:00:00;00"});
}

MediaRecipe h264At5994Mp4() {
    return movie("band5994-h264.mp4", join(frameNumberedVideoInput("60000/1001", 2), audioRampInput(2, 44100, 2)),
                 {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "60", "-c:a", "aac"});
}

// ffmpeg's Matroska files keep times in whole milliseconds, so frames lasting 41.708 ms start at
// 0, 42 and 83: a reader can't take the rate from one difference.
MediaRecipe h264At23976Mkv() {
    return movie("band23976-h264.mkv", join(frameNumberedVideoInput("24000/1001", 3), audioRampInput(1, 48000, 3)),
                 {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le"});
}

// The source draws a half-transparent background, and the pixel format with an "a" carries it into
// the file as an alpha plane.
MediaRecipe proRes4444Alpha() {
    return movie("alpha-prores4444.mov", {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2:alpha=128"},
                 {"-c:v", "prores_ks", "-profile:v", "4", "-pix_fmt", "yuva444p10le"});
}

// The same profile as proRes4444Alpha(), but a pixel format without an alpha plane.
MediaRecipe proRes4444Opaque() {
    return movie("opaque-prores4444.mov", frameNumberedVideoInput("25", 2),
                 {"-c:v", "prores_ks", "-profile:v", "4", "-pix_fmt", "yuv444p10le"});
}

// Without the -map options ffmpeg would keep just one of the sound inputs. Input 0 is the picture,
// 1 the stereo sound and 2 the six channels.
MediaRecipe twoAudioTracks() {
    return movie("two-audio-tracks.mov",
                 join(join(frameNumberedVideoInput("25", 2), audioRampInput(2, 48000, 2)), audioRampInput(6, 48000, 2)),
                 {"-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
                  "yuv420p", "-c:a", "pcm_s16le"});
}

// Primaries, transfer and matrix are separate options in ffmpeg, so each has to be named.
MediaRecipe rec2020() {
    return movie("rec2020-h264.mov", frameNumberedVideoInput("25", 2),
                 {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-color_primaries", "bt2020",
                  "-color_trc", "bt2020-10", "-colorspace", "bt2020nc"});
}

// 0.04 s at 25 frames a second is one frame, number 0, so its band is black throughout.
MediaRecipe pngStill() { return movie("still.png", frameNumberedVideoInput("25", 0.04), {"-frames:v", "1"}); }

MediaRecipe jpegStill() {
    return movie("still.jpg", frameNumberedVideoInput("25", 0.04), {"-frames:v", "1", "-pix_fmt", "yuvj420p"});
}

// 256 million pixels; gray keeps that to one byte each while the file is made.
MediaRecipe pngAbovePixelLimit() {
    return {"huge.png", {"-f", "lavfi", "-i", "color=c=black:s=16000x16000,format=gray", "-frames:v", "1"}};
}

// 200 million pixels, 56 million fewer than in pngAbovePixelLimit().
MediaRecipe jpegAtPixelLimit() {
    return {"at-limit.jpg",
            {"-f", "lavfi", "-i", "color=c=red:s=20000x10000", "-frames:v", "1", "-pix_fmt", "yuvj420p"}};
}

MediaRecipe wavStereo() { return movie("ramp-stereo.wav", audioRampInput(2, 48000, 3), {"-c:a", "pcm_s24le"}); }

MediaRecipe flacSurround() { return movie("ramp-surround.flac", audioRampInput(6, 44100, 2), {"-c:a", "flac"}); }

// Built by benchClip(), so a benchmark asking for the same values gets the same cached file.
MediaRecipe proRes1080p() { return benchClip(BenchCodec::ProResHq, 1920, 1080, "25", 4); }

MediaRecipe h264At1080p() { return benchClip(BenchCodec::H264, 1920, 1080, "25", 4); }

// These strings become part of file names, so they must hold no slash. The switch has no default,
// which lets a compiler warn when a new codec is not handled.
const char* benchCodecName(BenchCodec codec) {
    switch (codec) {
    case BenchCodec::ProResHq: return "prores-hq";
    case BenchCodec::ProRes4444: return "prores-4444";
    case BenchCodec::H264: return "h264";
    case BenchCodec::Hevc10: return "hevc-10bit";
    case BenchCodec::DnxHrHqx: return "dnxhr-hqx";
    }
    return "unknown";
}

namespace {

// Moving grain, as a camera's sensor gives it: without it the clean patterns compress to a
// fraction of a real file.
constexpr const char* kGrain = "noise=alls=12:allf=t+u";
// Part of every bench clip's name: a cache made before the grain never serves one.
constexpr const char* kBenchRecipeTag = "grain";

// "25" or "60000/1001" as frames per second.
double framesPerSecond(const std::string& rate) {
    const size_t slash = rate.find('/');
    if (slash == std::string::npos) return std::stod(rate);
    // "60000/1001" gives about 59.94. The division is done in double, since whole numbers would
    // give 59.
    return std::stod(rate.substr(0, slash)) / std::stod(rate.substr(slash + 1));
}

std::vector<std::string> deliveryRate(int width, int height, const std::string& rate) {
    // The rate is held at its goal over each second, so that the file reaches it.
    const std::string bits = std::to_string(deliveryBitrate(width, height, rate));
    // A buffer of as many bits as the rate spends in a second is what sets the span of that one
    // second.
    return {"-b:v", bits, "-maxrate", bits, "-bufsize", bits};
}

// Everything that changes the file, readable in its name.
std::string benchClipName(BenchCodec codec, int width, int height, const std::string& rate, double seconds,
                          const BenchClipExtras& extras) {
    std::ostringstream name;
    name << "bench-" << kBenchRecipeTag << "-" << benchCodecName(codec) << "-" << width << "x" << height << "-";
    // A slash would be read as a folder, so 60000/1001 becomes 60000_1001. With H.264 at
    // 1920x1080, 25 frames a second and 4 seconds the name is bench-grain-h264-1920x1080-25fps-4s.
    for (const char c : rate) name << (c == '/' ? '_' : c);
    name << "fps-" << seconds << "s";
    if (extras.frameBand) name << "-band";
    if (extras.soundChannels > 0) name << "-" << extras.soundCodec << "x" << extras.soundChannels;
    return name.str();
}

}  // namespace

int64_t deliveryBitrate(int width, int height, const std::string& rate) {
    // Exactly 30 frames a second still gets the lower rate. The result scales with the picture's
    // area: 1920x1080 is a quarter of UHD, so 25 Mbit/s at 25 frames a second and 37.5 Mbit/s at
    // 60000/1001.
    const double uhdBitrate = framesPerSecond(rate) > 30 ? 150e6 : 100e6;
    return std::llround(uhdBitrate * double(width) * double(height) / (3840.0 * 2160.0));
}

MediaRecipe benchClip(BenchCodec codec, int width, int height, const std::string& rate, double seconds,
                      BenchClipExtras extras) {
    std::vector<std::string> encoding;
    // Set for the codecs that are given a bitrate; it decides on the container further down.
    bool delivery = false;
    switch (codec) {
    case BenchCodec::ProResHq: encoding = {"-c:v", "prores_ks", "-profile:v", "3", "-pix_fmt", "yuv422p10le"}; break;
    case BenchCodec::ProRes4444: encoding = {"-c:v", "prores_ks", "-profile:v", "4", "-pix_fmt", "yuv444p10le"}; break;
    case BenchCodec::H264:
        encoding = join({"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "50"},
                        deliveryRate(width, height, rate));
        delivery = true;
        break;
    case BenchCodec::Hevc10:
        encoding = join(
            {"-c:v", "libx265", "-preset", "ultrafast", "-pix_fmt", "yuv420p10le", "-x265-params", "log-level=error"},
            deliveryRate(width, height, rate));
        delivery = true;
        break;
    case BenchCodec::DnxHrHqx:
        encoding = {"-c:v", "dnxhd", "-profile:v", "dnxhr_hqx", "-pix_fmt", "yuv422p10le"};
        break;
    }
    // The grain belongs to the body, and the band is laid over it afterwards, so the band's cells
    // stay free of noise.
    const std::string picture = "testsrc2=" + sourceArguments(rate, seconds, width, height) + "," + kGrain;
    std::vector<std::string> inputs = extras.frameBand ? bandedInput(picture, rate, seconds, width, height)
                                                       : std::vector<std::string>{"-f", "lavfi", "-i", picture};
    const bool withSound = extras.soundChannels > 0;
    if (withSound) {
        // Added after the picture, so the sound is ffmpeg's second input. Its sample rate is 48000
        // whatever the codec.
        inputs = join(std::move(inputs), audioRampInput(extras.soundChannels, 48000, seconds));
        encoding = join(std::move(encoding), {"-c:a", extras.soundCodec});
    }
    // MP4 as delivery files come, but it takes no PCM sound.
    const bool pcm = withSound && extras.soundCodec.rfind("pcm_", 0) == 0;
    // H.264 with aac goes into .mp4, H.264 with pcm_s16le into .mov, and ProRes and DNxHR into
    // .mov with or without sound.
    const std::string extension = delivery && !pcm ? ".mp4" : ".mov";
    return movie(benchClipName(codec, width, height, rate, seconds, extras) + extension, std::move(inputs),
                 std::move(encoding));
}

}  // namespace media

}  // namespace orvelo::engine::test
