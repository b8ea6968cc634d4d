// The sixteen meters over a real engine playing an eight-channel clip: bars light with the
// sound, a click mutes that channel in the engine and back, a timecode channel is drawn
// hatched with its label and help text, and the hovered channel follows the pointer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

#include "AudioColumnWorld.h"
#include "Screenshots.h"
#include "engine/player_api.h"
#include "mainwindow/column/AudioMeterRow.h"
#include "mainwindow/column/AudioMeterRules.h"
#include "mainwindow/column/AudioMeterSection.h"
#include "mainwindow/column/ClipVolumeRow.h"
#include "mainwindow/column/DraftField.h"
#include "mainwindow/column/TransitionRow.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

namespace orvelo {
namespace {

// Each case starts with the eight-channel clip cued but not playing. The section holds on to parts
// of the world, so it is declared after it and destroyed first.
class AudioMeters : public testing::Test {
protected:
    void SetUp() override {
        applyDarkAppearance(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        // A fatal failure in SetUp() keeps the test body from running, so no case goes on without
        // a clip.
        ASSERT_FALSE(test::eightChannelClip().empty());
        ASSERT_TRUE(world.cue(test::clipRow(test::eightChannelClip())));
        section.resize(520, 170);
        section.show();
    }

    AudioMeterRow& row() { return section.meterRow(); }
    // The geometry is in the meter row's own coordinates, so the point can go straight to the
    // mouse helpers with row() as the target.
    QPoint barCentre(int channel) { return row().geometryNow().barRect(channel).center().toPoint(); }

    // The colour at the middle of a segment of a bar, as painted now.
    QColor segmentPixel(int channel, int segment) {
        const QImage image = row().grab().toImage();
        const QRectF bar = row().geometryNow().barRect(channel);
        // segmentRect() counts from the bar's corner, hence the bar's top left is added to reach a
        // position in the row's image.
        const QRectF rect = AudioMeterGeometry::segmentRect(segment, bar.width(), bar.height());
        return image.pixelColor((rect.center() + bar.topLeft()).toPoint());
    }

    test::AudioColumnWorld world;
    AudioMeterSection section{world.audioMeters, *world.player, world.settings, world.state};
};

// Loose bounds rather than an exact colour: strong green with little red, which also rules out
// yellow.
bool isLitGreen(const QColor& colour) { return colour.green() > 150 && colour.red() < 120; }

// Bars and levels are indexed from 0 and help texts from 1, so index 2 is "Channel 3", a sine of
// 0.9 / 3 = 0.3. Index 12 lies beyond the clip's eight channels and stays silent.
TEST_F(AudioMeters, BarsLightWithTheSoundAndAClickMutesThatChannelInTheEngine) {
    ASSERT_TRUE(world.playUntilMetered());
    EXPECT_TRUE(isLitGreen(segmentPixel(0, 0))) << "channel 1 plays a loud sine";
    EXPECT_FALSE(isLitGreen(segmentPixel(12, 0))) << "channel 13 is silent";
    EXPECT_TRUE(row().helpText(0).endsWith(QStringLiteral(" dBFS — click to mute")));
    EXPECT_EQ(row().helpText(12), QStringLiteral("Channel 13: silent — click to mute"));

    QTest::mouseClick(&row(), Qt::LeftButton, {}, barCentre(2));
    EXPECT_TRUE(world.player->audioChannelMuted()[2]);
    // The mute is read from the engine as well as from the player object, so a state kept only on
    // the interface side would fail.
    EXPECT_TRUE(player_is_audio_channel_muted(world.player->playerRef(), 2));
    EXPECT_EQ(world.audioMeters.levels()[2], 0.0f) << "a muted meter drops at once";
    EXPECT_EQ(row().helpText(2), QStringLiteral("Channel 3: muted — click to unmute"));
    EXPECT_FALSE(isLitGreen(segmentPixel(2, 0)));
    // The engine keeps the channel silent while the others play on.
    QTest::qWait(300);
    // The wait gives later meter updates the chance to bring the level back. Channel 1 still above
    // 0.1 shows that playback goes on, so the zero comes from the mute and not from a stopped
    // clip.
    EXPECT_EQ(world.audioMeters.levels()[2], 0.0f);
    EXPECT_GT(world.audioMeters.levels()[0], 0.1f);

    QTest::mouseClick(&row(), Qt::LeftButton, {}, barCentre(2));
    EXPECT_FALSE(world.player->audioChannelMuted()[2]);
    EXPECT_FALSE(player_is_audio_channel_muted(world.player->playerRef(), 2));
    // Muting drops the meter at once, but after unmuting the level returns only with new sound
    // from the engine, so it is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.audioMeters.levels()[2] > 0.1f; }, 3000));
    world.player->pause();
}

// No new cue follows the settings changes: the help texts must pick them up from the live
// settings.
TEST_F(AudioMeters, ATimecodeChannelIsHatchedLabelledAndStillTakesAClick) {
    world.settings.outputLTC.set(true);
    world.settings.ltcChannel.set(16);
    EXPECT_EQ(row().helpText(15),
              QStringLiteral("Channel 16: SDI LTC (SMPTE TC on SDI HANC channel 16) — not program audio."));
    world.settings.xlrLtcEnabled.set(true);
    world.settings.xlrLtcChannel.set(8);
    EXPECT_EQ(row().helpText(7),
              QStringLiteral("Channel 8: XLR LTC (SMPTE TC on analog breakout channel 8) — not program audio."));

    // Playback matters here: channel 8's sine of 0.9 / 8 = 0.1125, about −19 dB, would light the
    // lowest segments if the bar were drawn as a normal one.
    ASSERT_TRUE(world.playUntilMetered());
    // Channel 8 carries sound in the clip, yet its bar shows the orange well, not segments.
    const QColor well = segmentPixel(7, 0);
    EXPECT_GT(well.red(), well.green());
    EXPECT_GT(well.red(), well.blue() + 20);
    EXPECT_FALSE(isLitGreen(well));
    test::saveScreenshot(section, QStringLiteral("column-meters-playing"));

    QTest::mouseClick(&row(), Qt::LeftButton, {}, barCentre(15));
    EXPECT_TRUE(world.player->audioChannelMuted()[15]) << "a click toggles any channel, timecode included";
    // The text stays the timecode one although the channel is now muted, since timecode wording
    // comes first.
    EXPECT_EQ(row().helpText(15),
              QStringLiteral("Channel 16: SDI LTC (SMPTE TC on SDI HANC channel 16) — not program audio."));
    world.player->pause();
}

// The hovered channel is shared state that others may write too, so a leave event clears it only
// while it still holds the channel this row reported last.
TEST_F(AudioMeters, TheHoveredChannelFollowsThePointer) {
    QTest::mouseMove(&row(), barCentre(3));
    EXPECT_EQ(world.state.hoveredAudioChannel(), 3);
    QTest::mouseMove(&row(), barCentre(4));
    EXPECT_EQ(world.state.hoveredAudioChannel(), 4);
    // An entry elsewhere reported before this bar's exit: the exit leaves it alone.
    world.state.setHoveredAudioChannel(3);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row(), &leave);
    EXPECT_EQ(world.state.hoveredAudioChannel(), 3);
    // This time nothing else has written the state since the row reported 5, so the same leave
    // event clears it.
    QTest::mouseMove(&row(), barCentre(5));
    QApplication::sendEvent(&row(), &leave);
    EXPECT_EQ(world.state.hoveredAudioChannel(), std::nullopt);
}

TEST_F(AudioMeters, TheHeaderShowsTheSdiAudioNoticeOnlyWhenTold) {
    EXPECT_FALSE(section.sdiAudioNoticeShown());
    section.setSdiAudioIsOff(true);
    EXPECT_TRUE(section.sdiAudioNoticeShown());
    // A click on the meters must not take the keyboard focus from another widget.
    EXPECT_EQ(row().focusPolicy(), Qt::NoFocus);
}

// The lower panel's audio and transition rows while the clip plays, at both scales.
TEST_F(AudioMeters, ScreenshotsOfThePanelPlayingAtBothScales) {
    world.settings.outputLTC.set(true);
    world.settings.ltcChannel.set(16);
    world.settings.outputMode.set(AJAOutputMode::fixed);
    // This local hides the fixture's row(), and the panel has a meter row of its own, which is why
    // it is looked up with findChild() below.
    PlaylistItem row = test::clipRow(test::eightChannelClip());
    row.isLooping = true;
    row.transitionType = TransitionType::slide;
    row.gainDB = -12;
    // Cues again, because the clip from SetUp() has neither loop, transition nor gain.
    ASSERT_TRUE(world.cue(row));
    world.player->setAudioChannelMuted(4, true);
    for (const UIFontScale scale : {UIFontScale::x1, UIFontScale::x1_25}) {
        const double factor = scaleFactor(scale);
        // The panel lives for one pass and deletes the rows added to its layout, so the second
        // scale starts with fresh widgets over the same world.
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        layout->addWidget(new TransitionRow(world.transitions, world.playlist, world.settings, world.state));
        layout->addWidget(new AudioMeterSection(world.audioMeters, *world.player, world.settings, world.state,
                                                new ClipVolumeRow(world.volume, world.playlist)));
        appFontScale(&panel, scale);
        panel.resize(int(520 * factor), int(260 * factor));
        panel.show();
        // Needed in each pass, since the first one ends paused.
        ASSERT_TRUE(world.playUntilMetered());
        world.state.setHoveredAudioChannel(1);
        // Lets the event loop run so that the hover and the current levels are painted before the
        // picture is taken.
        QTest::qWait(50);
        test::saveScreenshot(panel, QStringLiteral("column-panel-playing-x%1").arg(factor));
        world.player->pause();
        world.state.setShowingFTB(true);
        test::saveScreenshot(panel, QStringLiteral("column-panel-fade-editor-x%1").arg(factor));
        // The flag lives in the shared state and would otherwise carry the fade editor into the
        // next pass's first picture.
        world.state.setShowingFTB(false);
        EXPECT_GT(panel.findChild<AudioMeterRow*>()->geometryNow().barHeight(), 40);
        // At 1.25 the gain field is 55 wide and the scale column 32.5.
        EXPECT_EQ(panel.findChild<ClipVolumeRow*>()->gainField().width(), int(std::ceil(44 * factor)));
        EXPECT_EQ(panel.findChild<AudioMeterRow*>()->geometryNow().scaleColumnWidth(), 26 * factor);
    }
}

}  // namespace
}  // namespace orvelo
