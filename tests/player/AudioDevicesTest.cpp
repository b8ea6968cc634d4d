/*
 * Checks the audio device lookups against a PulseAudio server started for the test, with a null
 * sink and a six-channel sink whose properties are known. Fixture tests ask for devices by
 * identifier and in places go to RtAudio directly to confirm the answer. Two tests look at the
 * state without a server, by pointing PULSE_SERVER at a socket that does not exist. That variable
 * is shared by the whole process, so it is put back afterwards.
 */
#include "devices/sound/SoundDevices.h"
#include "log/Log.h"
#include "player/AudioInputDevices.h"
#include "player/AudioOutputDevices.h"
#include "player/SystemAudioDeviceLists.h"
#include "settings/AudioDeviceLists.h"

#include "PulseAudioNullSink.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>

namespace orvelo {
namespace {

using devices::sound::findSoundDevice;
using devices::sound::SoundDeviceAddress;

// An identifier is built from the backend and the device's name, not its position in the list. The
// last one names a device the server is never given.
const QString kSinkUID = QStringLiteral("pulse:Null Output");
const QString kMonitorUID = QStringLiteral("pulse:Monitor of Null Output");
const QString kSurroundUID = QStringLiteral("pulse:Surround");
const QString kUnpluggedUID = QStringLiteral("pulse:Unplugged");

// A six-channel sink beside the null sink, listed after it.
const std::string kSurroundSink =
    "load-module module-null-sink sink_name=surround rate=48000 channels=6 sink_properties=device.description=Surround";

// The PulseAudio server resamples, so its devices offer every standard rate up to 192 kHz.
const QList<double> kPulseRates = {44100, 48000, 88200, 96000, 176400, 192000};

// Returns a copy, so the result outlives a temporary list, and an empty result lets a test state
// that a device is absent.
template <typename Device>
std::optional<Device> withUID(const QList<Device>& devices, const QString& uid) {
    for (const Device& device : devices)
        if (device.uid == uid) return device;
    return std::nullopt;
}

// Where the device with that identifier opens now, whatever its direction.
std::optional<SoundDeviceAddress> address(const QString& uid) {
    const std::optional<devices::sound::SoundDevice> device = findSoundDevice(uid.toStdString());
    return device ? std::optional(device->address) : std::nullopt;
}

// Asks RtAudio afresh for the name behind the index, which shows whether an address leads to the
// intended device or merely to some device.
std::string deviceNameAt(const SoundDeviceAddress& address) {
    RtAudio audio(address.api);
    return audio.getDeviceInfo(address.index).name;
}

int noCallback(void*, void*, unsigned int, double, RtAudioStreamStatus, void*) { return 0; }

// Whether RtAudio opens a stereo float stream on the device at the rate. The stream is
// never started, so no callback is awaited.
bool opensAt(const SoundDeviceAddress& address, double rate) {
    RtAudio audio(address.api);
    // A refused rate is an expected answer here, so RtAudio is kept from printing it.
    audio.showWarnings(false);
    RtAudio::StreamParameters output{address.index, 2, 0};
    unsigned int frames = 512;
    try {
        audio.openStream(&output, nullptr, RTAUDIO_FLOAT32, static_cast<unsigned int>(rate), &frames, noCallback);
    } catch (const RtAudioError&) {
        return false;
    }
    audio.closeStream();
    return true;
}

// PULSE_SERVER pointed at a socket nobody listens on (which also keeps a client from
// starting a server of its own), for the test's life.
class NoSoundServer {
public:
    NoSoundServer() {
        // Copied at once, because the setenv below may invalidate the pointer from getenv.
        if (const char* value = std::getenv("PULSE_SERVER")) previous_ = value;
        const QByteArray nowhere = "unix:" + QFile::encodeName(dir_.filePath(QStringLiteral("no-server")));
        ::setenv("PULSE_SERVER", nowhere.constData(), 1);
    }
    ~NoSoundServer() {
        // An empty previous_ means the variable was not set at all, so it is removed and not left
        // as an empty string.
        if (previous_)
            ::setenv("PULSE_SERVER", previous_->c_str(), 1);
        else
            ::unsetenv("PULSE_SERVER");
    }

private:
    // A fresh directory, so no socket can already exist at the path inside it.
    QTemporaryDir dir_;
    std::optional<std::string> previous_;
};

class AudioDevicesOnNullSinkTest : public testing::Test {
protected:
    // A skip or fatal failure here keeps the test body from running, so the body can count on a
    // server.
    void SetUp() override {
        if (!test::PulseAudioNullSink::isInstalled())
            GTEST_SKIP() << "the pulseaudio program is not installed; scripts/bootstrap installs it";
        start(kSurroundSink);
    }

    void start(const std::string& configuration) {
        // The old server is gone before the next one is built, so the two never run side by side.
        server.reset();
        server.emplace(configuration);
        ASSERT_TRUE(server->isRunning()) << server->failure();
    }

    std::optional<test::PulseAudioNullSink> server;
    log::Recorder recorder;
};

TEST_F(AudioDevicesOnNullSinkTest, ListTheSinkAsAnOutputAndItsMonitorAsAnInput) {
    const QList<AudioOutputDevice> outputs = AudioOutputDevices::all();
    EXPECT_EQ(withUID(outputs, kSinkUID), (AudioOutputDevice{kSinkUID, "Null Output", 2}));
    EXPECT_EQ(withUID(outputs, kSurroundUID), (AudioOutputDevice{kSurroundUID, "Surround", 6}));
    EXPECT_FALSE(withUID(outputs, kMonitorUID));

    const QList<AudioInputDevice> inputs = AudioInputDevices::all();
    EXPECT_EQ(withUID(inputs, kMonitorUID), (AudioInputDevice{kMonitorUID, "Monitor of Null Output", 2}));
    EXPECT_FALSE(withUID(inputs, kSinkUID));
}

// An index holds only for the list it came from, so the identifier has to be looked up again after
// the list changes.
TEST_F(AudioDevicesOnNullSinkTest, IdentifiersFindTheSameDeviceAfterItsPositionMoved) {
    const std::optional<SoundDeviceAddress> before = address(kMonitorUID);
    ASSERT_TRUE(before);
    EXPECT_EQ(deviceNameAt(*before), "Monitor of Null Output");

    // The surround sink as the default moves the null sink's devices down the list.
    start(kSurroundSink + "\nset-default-sink surround\nset-default-source surround.monitor");
    const std::optional<SoundDeviceAddress> after = address(kMonitorUID);
    ASSERT_TRUE(after);
    // With an unchanged index, the checks below would also pass for a lookup that remembered the
    // old position.
    ASSERT_NE(after->index, before->index) << "the second server must list the monitor elsewhere";
    EXPECT_EQ(deviceNameAt(*after), "Monitor of Null Output");
    EXPECT_EQ(AudioOutputDevices::channelCount(kSinkUID), 2);
    EXPECT_EQ(AudioOutputDevices::channelCount(kSurroundUID), 6);
}

// The empty identifier finds nothing here, whereas the rate calls of AudioOutputDevices take it as
// the default output.
TEST_F(AudioDevicesOnNullSinkTest, LookupFindsEveryDirectionButNotTheEmptyIdentifier) {
    const std::optional<SoundDeviceAddress> sink = address(kSinkUID);
    ASSERT_TRUE(sink);
    EXPECT_EQ(deviceNameAt(*sink), "Null Output");
    EXPECT_FALSE(address(QString()));
    EXPECT_FALSE(address(kUnpluggedUID));
}

// Two is both the null sink's own count and the fallback, so the six-channel sink is the case that
// shows a count read from the device.
TEST_F(AudioDevicesOnNullSinkTest, ChannelCountsAreTheOutputChannelsElseTwo) {
    const struct {
        QString uid;
        int channels;
    } cases[] = {{kSinkUID, 2}, {kSurroundUID, 6}, {QString(), 2}, {kMonitorUID, 2}, {kUnpluggedUID, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid.toStdString());
        EXPECT_EQ(AudioOutputDevices::channelCount(c.uid), c.channels);
    }
}

// The comparison includes the order of the rates. An absent device gives an empty list, not the
// default output's rates.
TEST_F(AudioDevicesOnNullSinkTest, OfferedRatesAreRatesTheDeviceOpensAt) {
    EXPECT_EQ(AudioOutputDevices::availableSampleRates(kSinkUID), kPulseRates);
    EXPECT_EQ(AudioOutputDevices::availableSampleRates(QString()), kPulseRates);  // the default output
    EXPECT_TRUE(AudioOutputDevices::availableSampleRates(kUnpluggedUID).isEmpty());

    const std::optional<SoundDeviceAddress> sink = address(kSinkUID);
    ASSERT_TRUE(sink);
    for (double rate : kPulseRates) EXPECT_TRUE(opensAt(*sink, rate)) << rate;
}

// The sink was not created at 96000, yet that rate is accepted because it is in kPulseRates; 32000
// is not in it and is refused. The monitor is refused even at 48000, since it is no output.
TEST_F(AudioDevicesOnNullSinkTest, ARateCanBeSetWhereTheDeviceOffersItAndAskingSaysNothing) {
    // The monitor's stream reports a rate it does not get; the answer here is only whether
    // the device offers it.
    const struct {
        const char* name;
        double rate;
        QString uid;
        bool set;
    } cases[] = {
        {"no rate", 0, kSinkUID, false},
        {"negative rate", -48000, kSinkUID, false},
        {"device not present", 48000, kUnpluggedUID, false},
        {"the sink's own rate", 48000, kSinkUID, true},
        {"a rate the server resamples", 96000, kSinkUID, true},
        {"the default output", 44100, QString(), true},
        {"input-only device", 48000, kMonitorUID, false},
        {"a rate not offered", 32000, kSinkUID, false},
        {"above the server's limit", 400000, kSinkUID, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AudioOutputDevices::setSampleRate(c.rate, c.uid), c.set);
    }
    // A refusal shows in the return value alone and leaves no line under this tag.
    EXPECT_TRUE(recorder.linesTagged("[MONITOR-AUDIO]").empty());
}

// The first check proves the sink was listed, so its later absence comes from the stopped server.
// The variable has to be redirected before the lists are read again.
TEST_F(AudioDevicesOnNullSinkTest, DevicesOfAServerThatStoppedAreGone) {
    ASSERT_TRUE(withUID(AudioOutputDevices::all(), kSinkUID));
    server.reset();
    NoSoundServer noServer;
    EXPECT_FALSE(withUID(AudioOutputDevices::all(), kSinkUID));
    EXPECT_FALSE(withUID(AudioInputDevices::all(), kMonitorUID));
    EXPECT_FALSE(address(kMonitorUID));
    EXPECT_TRUE(AudioOutputDevices::availableSampleRates(kSinkUID).isEmpty());
}

TEST_F(AudioDevicesOnNullSinkTest, TheSettingsListTheMachinesDevicesOnceInstalled) {
    installSystemAudioDeviceLists();
    const AudioDeviceLists& lists = AudioDeviceLists::installed();
    // Joins name and channel count so one comparison covers both; an absent device gives an empty
    // string.
    const auto listed = [](const QList<AudioDevice>& devices, const QString& uid) {
        for (const AudioDevice& device : devices)
            if (device.uid == uid) return device.name + QLatin1Char('/') + QString::number(device.channelCount);
        return QString();
    };
    EXPECT_EQ(listed(lists.outputDevices(), kSinkUID), "Null Output/2");
    EXPECT_EQ(listed(lists.inputDevices(), kMonitorUID), "Monitor of Null Output/2");
    EXPECT_EQ(lists.availableSampleRates(kSinkUID), kPulseRates);
    // Takes the lists out again for the tests that follow. The checks above are non-fatal, so this
    // is reached even when one of them fails.
    AudioDeviceLists::install(nullptr);
}

// ALSA writes this phrase when it has no cards. A file that cannot be opened, as on a machine
// without ALSA, counts as no cards too.
bool machineHasSoundCards() {
    QFile cards(QStringLiteral("/proc/asound/cards"));
    return cards.open(QIODevice::ReadOnly) && !cards.readAll().contains("no soundcards");
}

// Without a default output, the empty identifier offers no rates and accepts none, while the
// channel count still answers two.
TEST(AudioDevicesWithoutSoundServer, ListNothingAndAnswerEveryLookupWithItsDefault) {
    NoSoundServer noServer;
    log::Recorder recorder;
    if (machineHasSoundCards()) GTEST_SKIP() << "this machine has sound cards, so its device lists are never empty";

    EXPECT_TRUE(AudioOutputDevices::all().isEmpty());
    EXPECT_TRUE(AudioInputDevices::all().isEmpty());
    EXPECT_TRUE(AudioOutputDevices::availableSampleRates(QString()).isEmpty());
    EXPECT_TRUE(AudioOutputDevices::availableSampleRates(kSinkUID).isEmpty());
    EXPECT_EQ(AudioOutputDevices::channelCount(kSinkUID), 2);
    EXPECT_FALSE(AudioOutputDevices::setSampleRate(48000, QString()));
    EXPECT_FALSE(address(kMonitorUID));
    EXPECT_TRUE(recorder.linesTagged("[MONITOR-AUDIO]").empty());
}

}  // namespace
}  // namespace orvelo
