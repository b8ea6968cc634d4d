/*
 * Each clip function builds an ffmpeg argument list, picture input first, then sound, then codecs,
 * and passes it to testMediaPath with a file name that carries the length. loadAndWait takes such
 * a path, starts the load and polls the player until it shows the result.
 */
#include "VideoPlayerTestSupport.h"

#include <QFileInfo>
#include <QTest>

#include <vector>

#include "Patience.h"
#include "TestMedia.h"
#include "player/VideoPlayer.h"

namespace orvelo::test {

std::string playerTestClip(double seconds) {
    const std::string length = std::to_string(seconds);
    std::vector<std::string> arguments{"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=" + length};
    const std::vector<std::string> audio = engine::test::audioRampInput(2, 48000, seconds);
    arguments.insert(arguments.end(), audio.begin(), audio.end());
    // At 25 fps, -g 25 leaves at most one second between key frames.
    arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "25",
                                       "-c:a", "pcm_s16le", "-shortest"});
    // 2.5 seconds gives player-2500ms.mov; anything below a millisecond is cut off.
    return engine::test::testMediaPath({"player-" + std::to_string(int(seconds * 1000)) + "ms.mov", arguments});
}

std::string proResPlayerTestClip(double seconds) {
    const std::string length = std::to_string(seconds);
    std::vector<std::string> arguments{"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=" + length};
    const std::vector<std::string> audio = engine::test::audioRampInput(2, 48000, seconds);
    arguments.insert(arguments.end(), audio.begin(), audio.end());
    arguments.insert(arguments.end(), {"-c:v", "prores_ks", "-profile:v", "0", "-c:a", "pcm_s16le", "-shortest",
                                       "-movflags", "+faststart"});
    // The separate prefix keeps this clip from sharing a name with the H.264 one of equal length.
    return engine::test::testMediaPath({"player-prores-" + std::to_string(int(seconds * 1000)) + "ms.mov", arguments});
}

bool loadAndWait(VideoPlayer& player, const std::string& path) {
    const QString fileName = QFileInfo(QString::fromStdString(path)).fileName();
    if (!player.loadVideoFile(QString::fromStdString(path))) return false;
    // qWaitFor runs the event loop between checks, so queued work can finish meanwhile.
    return QTest::qWaitFor(
        [&] { return !player.clipWorkPending() && player.isFileLoaded() && player.fileInfo().filename == fileName; },
        kPatienceMs);
}

}  // namespace orvelo::test
