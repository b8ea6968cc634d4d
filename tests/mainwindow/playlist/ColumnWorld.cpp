/*
 * Sets up the surroundings that playlist column tests share and hands them to the code under test
 * as one bundle. The constructor ties playlist, undo stack, project and transcode state together.
 * services() adds hooks that only append a line to transportCalls, so a test can compare which
 * calls came, in what order and with which arguments. The remaining helpers build rows and media
 * facts by hand, apart from one short movie for tests that really play.
 */
#include "ColumnWorld.h"

#include "TestMedia.h"

#include <QFile>

namespace orvelo::test {

ColumnWorld::ColumnWorld() {
    playlist.setUndoStack(&undoStack);
    transcode.setPlaylist(&playlist);
    transcode.setProject(&project);
}

// The hooks capture this, so the bundle must not be used after the world is gone.
PlaylistColumnServices ColumnWorld::services() {
    PlaylistTransportHooks hooks;
    hooks.handleDoubleClick = [this](int index) { transportCalls << QStringLiteral("doubleClick(%1)").arg(index); };
    hooks.refreshAutoNextPreload = [this] { transportCalls << QStringLiteral("refresh"); };
    // The item may be absent, which is logged as "applyLoopMode(none,once)".
    hooks.applyLoopMode = [this](const std::optional<PlaylistItem>& item) {
        transportCalls << QStringLiteral("applyLoopMode(%1,%2)")
                              .arg(item ? item->displayName : QStringLiteral("none"))
                              .arg(item && item->isLooping ? QStringLiteral("loop") : QStringLiteral("once"));
    };
    hooks.rebindLoadedLinkedAudioIfNeeded = [this] { transportCalls << QStringLiteral("rebind"); };
    hooks.preloadNextVideoForAutoplay = [this] { transportCalls << QStringLiteral("preloadNext"); };
    hooks.loadCurrentItem = [this](bool autoNext) {
        transportCalls << QStringLiteral("load(%1)").arg(autoNext ? QStringLiteral("true") : QStringLiteral("false"));
    };
    return PlaylistColumnServices{playlist, project, player, world.settings, state, transcode, hooks};
}

PlaylistItem ColumnWorld::clip(const QString& fileName, const VideoFileInfo& info, bool onDisk) {
    const QString path = files.filePath(fileName);
    if (onDisk) {
        // Opening for writing creates the empty file; the QFile closes it when the block ends.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
    }
    return PlaylistItem(QUrl::fromLocalFile(path), info);
}

PlaylistItem ColumnWorld::folder(const QString& name, bool collapsed) {
    PlaylistItem row = PlaylistItem::folderNamed(name);
    row.isCollapsed = collapsed;
    return row;
}

std::string ColumnWorld::twoSecondMovie() {
    return engine::test::testMediaPath({"playlist-column-2s.mov",
                                        {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=2", "-c:v",
                                         "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "25"}});
}

VideoFileInfo ColumnWorld::movieInfo(double frameRate, double seconds) {
    VideoFileInfo info;
    info.width = 1920;
    info.height = 1080;
    info.frameRate = frameRate;
    info.duration = seconds;
    // The cast drops a part frame: 65 s at 25 gives 1625, but 2 s at 29.97 is 59.94 and gives 59.
    info.totalFrames = static_cast<std::int64_t>(seconds * frameRate);
    return info;
}

VideoFileInfo ColumnWorld::audioInfo(int channels, double sampleRate, double seconds) {
    VideoFileInfo info;
    info.audioChannels = channels;
    info.audioSampleRate = sampleRate;
    info.hasAudio = channels > 0;
    info.duration = seconds;
    return info;
}

}  // namespace orvelo::test
