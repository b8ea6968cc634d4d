// A copy to the Backup's share while a clip made by ffmpeg plays on a simulated AJA card: the
// copy hears from the player itself that it plays, so it goes in small paced chunks, lands
// byte for byte, and the card shows every frame of the play in its own slot, none repeated
// or late, with no drop reported.

#include "../media/MediaTestFiles.h"
#include "MediaSide.h"

#include "../engine/SyncMachine.h"
#include "FrameBand.h"
#include "JudgeWhileMachineKeepsTime.h"
#include "OutputFixtures.h"
#include "OutputSlots.h"
#include "PlaybackTestSupport.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/base/EngineSettings.h"
#include "engine/base/FourCC.h"
#include "model/UuidText.h"
#include "sync/media/CopyPacing.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QUrl>

#include <memory>

namespace orvelo {
namespace {

namespace aja = devices::aja;

constexpr qint64 kMiB = 1024 * 1024;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kFps = 25;
// Long beside the copy, which at the playing pace takes about a second.
constexpr double kClipSeconds = 8;
constexpr qint64 kCopyBytes = 12 * kMiB;

int64_t readBand(const uint8_t* v210, int width, int height, size_t rowBytes) {
    return engine::test::readFrameBand(v210, engine::kPixelFormatV210, width, height, rowBytes);
}

class CopyWhileOnAir : public ::testing::Test {
protected:
    void SetUp() override {
        engine::installEngineSettings(settings_);
        engine::test::installScreens({{"eDP-1", 1}});
        engine::test::useAjaCards("copy-on-air.json", R"({"cards": [{"name": "Kona 5", "serial": "K5000003"}]})");
        share_ = primary_.path(QStringLiteral("Share/ShowA"));
        ASSERT_TRUE(QDir().mkpath(share_));
        primary_.world.settings.syncRemoteShowFolderPath.set(share_);
    }
    void TearDown() override {
        primary_.media.shutDown();
        engine::test::useAjaCards("", "");
        engine::installEngineSettings(nullptr);
    }

    // The clip's pictures the card was given from transfer `from` on.
    static std::vector<aja::TransferRecord> clipFrames(const aja::SimulatedAjaCard& card, size_t from) {
        const std::vector<aja::TransferRecord> all = card.transfers();
        std::vector<aja::TransferRecord> clip;
        for (size_t index = from; index < all.size(); ++index)
            if (all[index].frameNumber >= 0) clip.push_back(all[index]);
        return clip;
    }

    std::shared_ptr<engine::InMemoryEngineSettings> settings_ = std::make_shared<engine::InMemoryEngineSettings>();
    test::MediaSide primary_{SyncRole::primary};
    QString share_;
};

TEST_F(CopyWhileOnAir, APacedCopyLandsWholeWhileThePlayKeepsEverySlot) {
    const QString source = primary_.path(QStringLiteral("Work/ShowA/Clips/next.mov"));
    ASSERT_NO_FATAL_FAILURE(test::writeMediaFile(source, test::patternBytes(kCopyBytes, __LINE__)));
    const std::string clip =
        engine::test::testMediaPath(engine::test::flatFrameNumberedClip("25", kClipSeconds, 128, kWidth, kHeight));
    const auto slot = std::chrono::nanoseconds(int64_t(1e9 / kFps));

    const QString landed = share_ + QStringLiteral("/Clips/next.mov");
    // What the copy did, from the last attempt: unlike the slots, it does not hang on the
    // machine keeping time, so it is judged whatever the machine did.
    bool playedThroughTheCopy = false;
    std::vector<qint64> chunkSizes;
    QByteArray landedBytes;

    orvelo::test::judgeWhileMachineKeepsTime(slot, [&](const orvelo::test::SchedulingJitterProbe&) {
        QFile::remove(landed);
        const std::shared_ptr<aja::SimulatedAjaDriver> driver = aja::SimulatedAjaDriver::fromEnvironment();
        ASSERT_TRUE(driver);
        aja::SimulatedAjaCard& card = *driver->card(0);
        card.setFrameNumberReader(readBand);
        auto player = std::make_shared<engine::VideoFilePlayer>();
        player->setDefaultOutputFormat(kWidth, kHeight, kFps);
        ASSERT_TRUE(player->initializeAJADevice(0)) << player->getLastAJAError();
        primary_.world.engine.providers().setIsPlaying([player] { return player->isPlaying(); });
        ASSERT_TRUE(player->preloadAndShowFirstFrame(clip, 0));
        player->awaitFirstFrame();
        ASSERT_TRUE(test::waitUntil([&] { return !clipFrames(card, 0).empty(); }));
        const size_t before = card.transfers().size();
        test::CopiedChunks chunks(primary_.media, QStringLiteral("next.mov"), kCopyBytes);

        ASSERT_TRUE(player->play());
        ASSERT_TRUE(test::waitUntil([&] { return player->isPlaying(); }));
        primary_.media.copyToBackup(QStringLiteral("ROW"), QUrl::fromLocalFile(source));
        // The file takes its name only once whole.
        ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(landed); }));
        primary_.settle();
        playedThroughTheCopy = player->isPlaying();
        engine::VideoFilePlayer::DeviceMetrics metrics;
        ASSERT_TRUE(player->getDeviceMetrics(metrics));
        const engine::test::OutputSlots cardSlots = engine::test::ajaOutputSlots(clipFrames(card, before));
        player->stop();
        primary_.world.engine.providers().setIsPlaying({});
        chunkSizes = chunks.sizes();
        landedBytes = test::readMediaFile(landed);

        EXPECT_GT(cardSlots.frames, 0);
        EXPECT_EQ(cardSlots.repeatedSlots, 0) << cardSlots.firstFault;
        EXPECT_EQ(cardSlots.lateFrames, 0) << cardSlots.firstFault;
        EXPECT_EQ(metrics.framesDropped, 0u);
    });

    EXPECT_TRUE(playedThroughTheCopy) << "the copy is judged beside a play";
    const qint64 playingChunk = media::copyPace(true).chunkBytes;
    EXPECT_EQ(chunkSizes, std::vector<qint64>(size_t(kCopyBytes / playingChunk), playingChunk));
    EXPECT_EQ(landedBytes, test::readMediaFile(source));
}

}  // namespace
}  // namespace orvelo
