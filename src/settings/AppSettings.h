#pragma once

// Every user preference, each a Setting stored under its "appSettings." key: loaded once
// with its rule when the object is created, written back on every assignment.
//
// Assigning never validates (projects and the paired machine write settings too), so every
// consumer that indexes or binds with a setting (channel maps, channel numbers, ports)
// bounds-checks the value where it uses it.

#include "settings/ChannelMaps.h"
#include "settings/Setting.h"
#include "settings/SettingsEnums.h"
#include "settings/SettingsObject.h"

#include <functional>
#include <optional>

namespace orvelo {

class SettingsLoadRules;

class AppSettings final : public SettingsObject {
    Q_OBJECT
public:
    // Runs the defaults migration on the store, then loads every setting from it.
    explicit AppSettings(UserDefaults& store, QObject* parent = nullptr);

    // The project to open at launch, if the chosen mode names one that exists on disk.
    std::optional<QString> resolvedProjectToOpenOnLaunch() const;

    // Keeps the main window off the programme output's screen after the output moved to
    // a display; installed by the application, always run on the main thread.
    void setMainWindowRescue(std::function<void()> rescue) { mainWindowRescue_ = std::move(rescue); }

    // Project to open at launch, interface, project and system.
    Setting<bool> autoOpenEnabled;
    Setting<std::optional<QString>> autoOpenProjectPath;
    Setting<ProjectOpenMode> projectOpenMode;
    Setting<std::optional<QString>> lastOpenedProjectPath;
    Setting<UIFontScale> uiFontScale;
    Setting<bool> confirmBeforeDelete;
    Setting<bool> askBeforeQuitUnsaved;
    Setting<bool> autoSaveEnabled;
    Setting<qint64> autoSaveMinutes;
    Setting<bool> preventSleep;

    // Programme output and AJA.
    Setting<AJAOutputFormat> defaultOutputFormat;
    Setting<QString> selectedOutputStableID;
    Setting<qint64> bmdOutputConnector;
    Setting<bool> hideCursorOnExternal;
    Setting<bool> keyFillEnabled;
    Setting<bool> keyFillExternal;
    Setting<AJAOutputMode> outputMode;
    Setting<AJAIdleContent> idleContent;
    Setting<std::optional<QString>> idleImagePath;

    // OSC sender of the remaining time, command receiver and status feedback.
    Setting<bool> oscEnabled;
    Setting<QString> oscHost;
    Setting<qint64> oscPort;
    Setting<QString> oscAddress;
    Setting<OSCTimecodeFormat> oscFormat;
    Setting<OSCSendRate> oscSendRate;
    Setting<QString> oscSourceAddress;
    Setting<bool> oscRxEnabled;
    Setting<qint64> oscRxPort;
    Setting<QString> oscRxInterface;
    Setting<QString> oscRxPrefix;
    Setting<bool> oscStatusEnabled;
    Setting<QString> oscStatusHost;
    Setting<qint64> oscStatusPort;

    // Quick-jump presets (seconds before the end of the clip).
    Setting<qint64> jumpPreset1;
    Setting<qint64> jumpPreset2;
    Setting<qint64> jumpPreset3;

    // Timecode written into the output, and the LTC input that starts clips.
    Setting<bool> xlrLtcEnabled;
    Setting<qint64> xlrLtcChannel;
    Setting<double> xlrLtcLevelDB;
    Setting<bool> xlrLtcRelativeMode;
    Setting<bool> tcControlEnabled;
    Setting<QString> ltcInputDeviceUID;
    Setting<qint64> ltcInputChannel;

    // Monitor and device audio.
    Setting<bool> monitorAudioEnabled;
    Setting<QString> monitorDeviceUID;
    Setting<double> monitorDelayMs;
    Setting<double> monitorSampleRate;

    // Primary/Backup options of this machine.
    Setting<bool> syncEnabled;
    Setting<QString> syncInterface;
    Setting<bool> syncFiringEnabled;
    Setting<bool> syncHoldToConfirm;
    Setting<QString> syncShowFolderPath;
    Setting<QString> syncRemoteShowFolderPath;
    Setting<double> syncLeadMs;
    Setting<double> syncBackupDelaySec;

    // Playback.
    Setting<bool> quantizedPlayStart;

    // Device audio and the two channel maps.
    Setting<bool> deviceAudioEnabled;
    Setting<ChannelMap> sdiChannelMap;
    Setting<ChannelMap> monitorChannelMap;

    // Countdown displays.
    Setting<QString> countdownFormat;
    Setting<bool> countdownShowBookmark;
    Setting<bool> countdownShowClipNames;
    Setting<QString> countdownBaseColor;
    Setting<bool> countdownT1Enabled;
    Setting<qint64> countdownT1Seconds;
    Setting<QString> countdownT1Color;
    Setting<bool> countdownT2Enabled;
    Setting<qint64> countdownT2Seconds;
    Setting<QString> countdownT2Color;
    Setting<bool> countdownFloatingEnabled;
    Setting<bool> countdownDisplayEnabled;
    Setting<qint64> countdownDisplayID;
    Setting<bool> countdownWebEnabled;
    Setting<qint64> countdownWebPort;
    Setting<QString> countdownWebInterface;
    Setting<bool> countdownBMDEnabled;
    Setting<QString> countdownBMDSubDevice;
    Setting<bool> countdownBMDUse5994;
    Setting<QString> countdownCurrentColor;
    Setting<qint64> countdownCurrentSize;
    Setting<QString> countdownNextColor;
    Setting<qint64> countdownNextSize;
    Setting<QString> countdownBookmarkColor;
    Setting<qint64> countdownBookmarkSize;
    Setting<qint64> countdownDigitsSize;

    // Playback, SDI and LTC timecode sources, RAM buffer.
    Setting<bool> autoPlayOnLoad;
    Setting<bool> embedSDITimecode;
    Setting<bool> sdiTimecodeAbsoluteMode;
    Setting<bool> outputLTC;
    Setting<bool> ltcAbsoluteMode;
    Setting<qint64> ltcChannel;
    Setting<double> ltcLevelDB;
    Setting<bool> analogLTCAbsoluteMode;
    Setting<qint64> ramBufferFrames;

private:
    AppSettings(UserDefaults& store, const SettingsLoadRules& rules, QObject* parent);
    void programOutputAssigned(const QString& previous);

    std::function<void()> mainWindowRescue_;
};

}  // namespace orvelo
