/*
 * Runs the LTC capture across two threads. A changed setting queues configure(), which ends the
 * old capture and then publishes an idle text or starts a new one. For each block the audio thread
 * copies, decodes and posts to handoff_, whose signal leads to takeFromAudioThread() and
 * publish(). The buffer, processor and clock are set before input_->open() and the first two
 * released only after input_->close(), so the callback uses them without a lock.
 */
#include "remote/LTCReceiver.h"

#include "log/Log.h"
#include "settings/AppSettings.h"
#include "settings/AudioDeviceLists.h"

#include <QCoreApplication>

#include <cstring>

namespace orvelo {
namespace {

// Whether any device, input or not, has the identifier now: one without input channels is
// there, and says so when its format is read.
bool deviceIsPresent(const QString& uid) {
    const AudioDeviceLists& lists = AudioDeviceLists::installed();
    for (const QList<AudioDevice>& devices : {lists.inputDevices(), lists.outputDevices()})
        for (const AudioDevice& device : devices)
            if (device.uid == uid) return true;
    return false;
}

QString rateTextOf(const LTCFrame& frame) {
    return QStringLiteral("%1 fps%2").arg(frame.fps).arg(frame.dropFrame ? QStringLiteral(" DF") : QString());
}

}  // namespace

LTCReceiver::LTCReceiver(AppSettings& settings, LTCAudioInputFactory makeInput, QObject* parent)
    : QObject(parent), settings_(settings), makeInput_(std::move(makeInput)) {
    connect(&handoff_, &LTCFrameHandoff::posted, this, &LTCReceiver::takeFromAudioThread);
    // The application's receiver outlives the main loop and its timers: the capture stops
    // while they still exist.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &LTCReceiver::stopEngine);
}

// After aboutToQuit this is a second stop: it finds no input and isCapturing_ already false, so it
// emits nothing.
LTCReceiver::~LTCReceiver() { stopEngine(); }

void LTCReceiver::start() {
    if (started_) return;
    started_ = true;
    connect(&settings_.tcControlEnabled, &SettingBase::changed, this, &LTCReceiver::settingsChanged);
    connect(&settings_.ltcInputDeviceUID, &SettingBase::changed, this, &LTCReceiver::settingsChanged);
    // A channel change never restarts the capture: the audio thread reads it with its next block.
    const auto followChannel = [this] {
        const int channel = int(settings_.ltcInputChannel.value());
        QMetaObject::invokeMethod(
            this, [this, channel] { forcedChannel_.store(channel, std::memory_order_relaxed); }, Qt::QueuedConnection);
    };
    connect(&settings_.ltcInputChannel, &SettingBase::changed, this, followChannel);
    // Both calls only queue their work. configure() runs first, and startEngine() loads the
    // channel itself, so the first block doesn't depend on followChannel().
    settingsChanged();
    followChannel();
}

void LTCReceiver::settingsChanged() {
    const SettingsPair pair{settings_.tcControlEnabled.value(), settings_.ltcInputDeviceUID.value()};
    // A signal that leaves both values as they were must not restart a running capture.
    // lastSettings_ is empty at first, so the call from start() gets through.
    if (pair == lastSettings_) return;
    lastSettings_ = pair;
    QMetaObject::invokeMethod(
        this, [this, pair] { configure(pair.first, pair.second); }, Qt::QueuedConnection);
}

void LTCReceiver::configure(bool enabled, const QString& deviceUID) {
    stopEngine();
    configuredUID_ = deviceUID;
    permissionDenied_ = false;
    if (!enabled)
        setIdle(QStringLiteral("TC Control is disabled"));
    else if (deviceUID.isEmpty())
        setIdle(QStringLiteral("No input device selected"));
    else
        startEngine();
}

// Leaves isCapturing_ alone: on every path here stopEngine() has already cleared it.
void LTCReceiver::setIdle(const QString& statusText) {
    statusText_ = statusText;
    isReceiving_ = false;
    inputPeakDB_ = LTCInputProcessor::kSilenceDB;
    timecodeText_ = kNoTimecodeText;
    rateText_.clear();
    lastFrame_.reset();
    emit stateChanged();
}

void LTCReceiver::startEngine() {
    stopEngine();
    if (!deviceIsPresent(configuredUID_)) {
        setIdle(QStringLiteral("Selected input device not connected"));
        return;
    }
    input_ = makeInput_();
    if (!input_) {
        setIdle(QStringLiteral("Audio input unavailable"));
        return;
    }
    LTCAudioInput::Format format;
    const int formatStatus = input_->readFormat(configuredUID_, format);
    // The negated comparison also rejects a NaN rate. A device without input channels ends here
    // even when the status is 0.
    if (formatStatus != 0 || !(format.sampleRate > 0) || format.channels < 1) {
        failStep("read hw format", formatStatus, QStringLiteral("Input device has no input channels"));
        return;
    }

    captureChannels_ = format.channels;
    // Sized for the largest accepted block: 2 channels need 16384 × 2 = 32768 floats.
    captureBuffer_ = std::make_unique<float[]>(std::size_t(kCaptureFrames) * std::size_t(format.channels));
    processor_ = std::make_unique<LTCInputProcessor>(format.sampleRate, format.channels);
    captureClock_ = &appClock();
    forcedChannel_.store(int(settings_.ltcInputChannel.value()), std::memory_order_relaxed);
    handoff_.clear();

    if (const int status = input_->open(configuredUID_, format, &LTCReceiver::inputCallback, this); status != 0) {
        failStep("open stream", status, QStringLiteral("Can't open the selected input device"));
        return;
    }
    if (const int status = input_->start(); status != 0) {
        failStep("start", status, QStringLiteral("Audio input failed"));
        return;
    }

    running_ = true;
    isCapturing_ = true;
    isReceiving_ = false;
    inputPeakDB_ = LTCInputProcessor::kSilenceDB;
    statusText_ = QStringLiteral("Listening for LTC…");
    emit stateChanged();
    log::line("LTC-RX", log::format("capturing '%s' via %s (%.0f Hz, %d ch, forced ch %d)",
                                    configuredUID_.toStdString().c_str(), input_->backEndName().toStdString().c_str(),
                                    format.sampleRate, format.channels, forcedChannel_.load()));
    startWatchdog();
}

// Used before isCapturing_ is set, so stopEngine() emits nothing and listeners get one
// stateChanged(), from setIdle(), with the whole idle state in place.
void LTCReceiver::failStep(const char* step, int status, const QString& statusText) {
    log::error("LTC-RX", log::format("%s failed: %d", step, status));
    stopEngine();
    setIdle(statusText);
}

void LTCReceiver::stopEngine() {
    // Returns after the last block: nothing below is in use by the audio thread any more.
    if (input_) input_->close();
    input_.reset();
    processor_.reset();
    captureBuffer_.reset();
    captureChannels_ = 0;
    // Frames and levels of this capture still waiting are never published.
    handoff_.clear();
    running_ = false;
    if (watchdog_) appScheduler().cancel(*std::exchange(watchdog_, std::nullopt));
    // Signals only if a capture was running. The timecode and status texts keep their last values
    // until setIdle() or startEngine() replaces them.
    if (isCapturing_) {
        isCapturing_ = false;
        emit stateChanged();
    }
}

void LTCReceiver::startWatchdog() {
    if (watchdog_) appScheduler().cancel(*watchdog_);
    watchdog_ = appScheduler().schedule(kWatchdogInterval, [this] { watchdogTick(); });
}

void LTCReceiver::watchdogTick() {
    // The next tick is scheduled before the check, so the watch goes on whatever the check finds,
    // until stopEngine() cancels it.
    watchdog_ = appScheduler().schedule(kWatchdogInterval, [this] { watchdogTick(); });
    // The comparison is strict and made only at ticks. With the last frame at 0 ms and ticks at
    // 250, 500 and 750 ms, the status changes at 750 ms. The last timecode and rate stay
    // published.
    if (running_ && isReceiving_ && appClock().now() - lastFrameAt_ > kSignalTimeout) {
        isReceiving_ = false;
        statusText_ = QStringLiteral("No LTC signal");
        emit stateChanged();
    }
}

// Runs on the audio thread and touches no published state; results leave only through handoff_.
void LTCReceiver::inputCallback(void* context, const float* interleaved, int frames) {
    auto* self = static_cast<LTCReceiver*>(context);
    const int channels = self->captureChannels_;
    // The upper bound protects the copy below: a block of 16384 frames just fits, one of 16385 is
    // skipped whole.
    if (!self->captureBuffer_ || !self->processor_ || frames < 1 || frames > kCaptureFrames) return;
    float* block = self->captureBuffer_.get();
    std::memcpy(block, interleaved, std::size_t(frames) * std::size_t(channels) * sizeof(float));
    // Relaxed order is enough for the channel, because no other data depends on seeing its new
    // value. One load serves the whole block, so the channel can't change in the middle of it.
    const LTCInputProcessor::BlockResult result = self->processor_->processInterleaved(
        block, frames, channels, self->forcedChannel_.load(std::memory_order_relaxed), self->captureClock_->now());
    self->handoff_.post(result.frames, result.levelDB);
}

void LTCReceiver::takeFromAudioThread() {
    // Taken before the running_ test, so a signal that arrives after a stop still empties the
    // handoff and its contents are dropped.
    LTCFrameHandoff::Taken taken = handoff_.take();
    if (!running_) return;
    if (taken.dropped > 0)
        log::warning("LTC-RX",
                     log::format("%zu decoded frames dropped on their way to the main thread", taken.dropped));
    // An unchanged level emits nothing, which spares listeners an update for every block of a
    // steady input.
    if (taken.levelDB && *taken.levelDB != inputPeakDB_) {
        inputPeakDB_ = *taken.levelDB;
        emit stateChanged();
    }
    if (!taken.frames.empty()) publish(taken.frames);
}

void LTCReceiver::publish(const std::vector<LTCFrame>& frames) {
    if (!running_) return;
    // Arrival time on the main thread, by the same clock that watchdogTick() compares with.
    lastFrameAt_ = appClock().now();
    if (frames.empty()) return;
    // An LTC frame is known only once its last bit has arrived, when the next one is already
    // beginning; hence the advance. A decoded 01:00:00:10 is shown as 01:00:00:11. Of a batch of
    // three, only the last is shown, but onFrame gets all three.
    const LTCFrame shown = frames.back().advancedByOneFrame();
    isReceiving_ = true;
    statusText_ = QStringLiteral("Receiving LTC");
    timecodeText_ = QString::fromStdString(shown.display());
    rateText_ = rateTextOf(frames.back());
    lastFrame_ = shown;
    emit stateChanged();
    // Runs after the state is set and signalled, so a handler that reads lastFrame() sees the
    // newest frame of the batch, even while it is given an earlier one.
    for (const LTCFrame& frame : frames)
        if (onFrame) onFrame(frame.advancedByOneFrame());
}

}  // namespace orvelo
