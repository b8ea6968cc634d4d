#pragma once

// The LTC timecode input. It follows three settings (timecode control on or off, the input
// device, the input channel), captures the chosen device, and on the audio input thread
// picks the channel, meters it and decodes it. On the main thread it publishes the incoming
// timecode, its rate, the input level and a one-line status, and hands every decoded frame,
// advanced by one frame, to onFrame. Started once at launch by a full copy of the program
// (never by a preview-only copy).
//
// Linux asks no microphone permission: permissionDenied stays false, and the asking state
// of other platforms never occurs.

#include "core/AppTime.h"
#include "remote/LTCAudioInput.h"
#include "remote/LTCFrameHandoff.h"
#include "remote/ltc/LTCFrame.h"
#include "remote/ltc/LTCInputProcessor.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvelo {

class AppSettings;

class LTCReceiver : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kWatchdogInterval{250};
    // Receiving turns to "No LTC signal" after more than this without frames.
    static constexpr std::chrono::milliseconds kSignalTimeout{500};
    // The capture buffer holds this many frames of every channel; larger blocks are skipped.
    static constexpr int kCaptureFrames = 16384;
    static inline const QString kNoTimecodeText = QStringLiteral("--:--:--:--");

    LTCReceiver(AppSettings& settings, LTCAudioInputFactory makeInput, QObject* parent = nullptr);
    // Stops the capture; returns after its last block.
    ~LTCReceiver() override;

    // Follows the settings from now on, starting with their current values (delivered on
    // the main loop). A second call does nothing.
    void start();
    bool isStarted() const { return started_; }

    // Published state, main thread. stateChanged() follows any change.
    const QString& timecodeText() const { return timecodeText_; }
    bool isReceiving() const { return isReceiving_; }
    const QString& statusText() const { return statusText_; }
    // "25 fps", "30 fps DF"; empty until a frame arrived.
    const QString& rateText() const { return rateText_; }
    bool permissionDenied() const { return permissionDenied_; }
    // The last frame received, advanced by one frame.
    const std::optional<LTCFrame>& lastFrame() const { return lastFrame_; }
    bool isCapturing() const { return isCapturing_; }
    // Peak of the channel read, dBFS; -120 when idle or silent.
    double inputPeakDB() const { return inputPeakDB_; }

    // Called on the main thread once for every decoded frame, in order, advanced by one frame.
    std::function<void(const LTCFrame&)> onFrame;

    // Opens the system's microphone privacy settings where the system has them; Linux has
    // none, so this does nothing.
    static void openMicrophonePrivacySettings() {}

signals:
    void stateChanged();

private:
    using SettingsPair = std::pair<bool, QString>;

    void settingsChanged();
    void configure(bool enabled, const QString& deviceUID);
    void setIdle(const QString& statusText);
    void startEngine();
    void stopEngine();
    void failStep(const char* step, int status, const QString& statusText);
    void startWatchdog();
    void watchdogTick();
    void takeFromAudioThread();
    void publish(const std::vector<LTCFrame>& frames);
    static void inputCallback(void* context, const float* interleaved, int frames);

    AppSettings& settings_;
    LTCAudioInputFactory makeInput_;
    bool started_ = false;

    QString timecodeText_ = kNoTimecodeText;
    bool isReceiving_ = false;
    QString statusText_ = QStringLiteral("No input device selected");
    QString rateText_;
    bool permissionDenied_ = false;
    std::optional<LTCFrame> lastFrame_;
    bool isCapturing_ = false;
    double inputPeakDB_ = LTCInputProcessor::kSilenceDB;

    // Written by the main thread only while no capture runs; read by the audio thread.
    std::unique_ptr<LTCAudioInput> input_;
    std::unique_ptr<float[]> captureBuffer_;
    int captureChannels_ = 0;
    std::unique_ptr<LTCInputProcessor> processor_;
    const Clock* captureClock_ = nullptr;
    // The channel setting: 0 automatic, n ≥ 1 channel n. The audio thread reads it once a block.
    std::atomic<int> forcedChannel_{0};
    LTCFrameHandoff handoff_;

    std::optional<SettingsPair> lastSettings_;
    std::optional<Scheduler::TaskId> watchdog_;
    std::chrono::nanoseconds lastFrameAt_{0};
    QString configuredUID_;
    bool running_ = false;
};

}  // namespace orvelo
