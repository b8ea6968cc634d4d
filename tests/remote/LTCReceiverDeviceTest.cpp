// The receiver on a real sound server: LTC played into a PulseAudio null sink is captured
// from its monitor through RtAudio.

#include "LtcSignal.h"
#include "Patience.h"
#include "PulseAudioNullSink.h"
#include "player/AudioInputDevices.h"
#include "player/SystemAudioDeviceLists.h"
#include "remote/LTCReceiver.h"
#include "remote/RtAudioLTCInput.h"
#include "settings/AppSettings.h"
#include "settings/AudioDeviceLists.h"

#include "../settings/SettingsTestStore.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using test::PulseAudioNullSink;

// Stereo float samples, LTC on both channels.
QByteArray stereoFloats(const std::vector<float>& mono) {
    // Copies the raw bytes of each float twice in a row, left then right: 8 bytes for one mono
    // sample. The byte order is the machine's own, and pacat is told float32le below, so the two
    // agree on a little-endian host.
    QByteArray bytes;
    for (const float sample : mono)
        for (int channel = 0; channel < 2; ++channel)
            bytes.append(reinterpret_cast<const char*>(&sample), sizeof sample);
    return bytes;
}

TEST(LTCReceiverDevice, ReceivesLTCPlayedIntoANullSinkThenSaysTheSignalStopped) {
    if (!PulseAudioNullSink::isInstalled()) GTEST_SKIP() << "pulseaudio is not installed";
    PulseAudioNullSink server;
    if (!server.isRunning()) GTEST_SKIP() << server.failure();
    installSystemAudioDeviceLists();
    // Runs on every way out, a failed ASSERT included, so the device lists do not stay installed
    // for later tests. Declared after the server, it also runs before the server goes.
    const auto uninstall = qScopeGuard([] { AudioDeviceLists::install(nullptr); });

    QString monitor;
    for (const AudioInputDevice& device : AudioInputDevices::all())
        if (device.uid.startsWith(QStringLiteral("pulse:")) && device.name.contains(QStringLiteral("Monitor")))
            monitor = device.uid;
    ASSERT_FALSE(monitor.isEmpty()) << "the null sink's monitor is not listed";

    test::SettingsTestStore store;
    AppSettings settings(store.store());
    // Device and switch are set before start(), so the receiver finds its whole configuration at
    // once.
    settings.ltcInputDeviceUID.set(monitor);
    settings.tcControlEnabled.set(true);
    LTCReceiver receiver(settings, makeRtAudioLTCInput);
    std::vector<LTCFrame> received;
    receiver.onFrame = [&](const LTCFrame& frame) { received.push_back(frame); };
    receiver.start();
    // qWaitFor keeps the event loop running while it polls; a plain sleep would hold up the
    // receiver's work on this thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.isCapturing(); }, test::kPatienceMs))
        << receiver.statusText().toStdString();

    // 125 frames at 25 fps make five seconds, from 10:00:00:00 to 10:00:04:24.
    const test::LtcSignal ltc = test::encodeLtc({25, false}, 48000, {10, 0, 0, 0}, 25 * 5);
    QProcess player;
    player.start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("--format=float32le"),
                                           QStringLiteral("--rate=48000"), QStringLiteral("--channels=2")});
    ASSERT_TRUE(player.waitForStarted(test::kPatienceMs));
    player.write(stereoFloats(ltc.samples));
    // Ends pacat's input, so it exits once it has played everything; left open, waitForFinished()
    // below would time out.
    player.closeWriteChannel();

    // The first blocks take up to about two seconds to arrive on a quiet machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.isReceiving(); }, test::kPatienceMs))
        << receiver.statusText().toStdString();
    EXPECT_EQ(receiver.statusText(), QStringLiteral("Receiving LTC"));
    EXPECT_EQ(receiver.rateText(), QStringLiteral("25 fps"));
    // The texts have a fixed width with the hours first, so comparing them as strings compares
    // them as times.
    const QString earlier = receiver.timecodeText();
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.timecodeText() > earlier; }, test::kPatienceMs))
        << "the timecode advances";
    EXPECT_TRUE(receiver.timecodeText().startsWith(QStringLiteral("10:00:0")));

    ASSERT_TRUE(player.waitForFinished(test::kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.isReceiving(); }, test::kPatienceMs));
    EXPECT_EQ(receiver.statusText(), QStringLiteral("No LTC signal"));
    // Losing the signal does not end the capture: the device stays open for timecode that comes
    // back.
    EXPECT_TRUE(receiver.isCapturing());
    // With nothing received the loop below would pass without checking a single frame.
    ASSERT_FALSE(received.empty());
    for (std::size_t index = 1; index < received.size(); ++index)
        EXPECT_EQ(received[index], received[index - 1].advancedByOneFrame()) << "in order, none lost: " << index;
}

}  // namespace
}  // namespace orvelo
