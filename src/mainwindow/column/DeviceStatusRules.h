#pragma once

// What the device status bar says: the device indicator's state, texts and help, the
// fixed-output notice, and whether the audio section shows its "SDI audio off" notice.

#include "settings/SettingsEnums.h"
#include "ui/Tone.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvelo {

enum class DeviceIndicatorState { ready, formatError, noDevice };

struct DeviceIndicator {
    DeviceIndicatorState state = DeviceIndicatorState::noDevice;
    QString symbol;
    Tone symbolTone = Tone::secondary;
    // Shown before the status text only while ready.
    QString deviceName;
    QString statusText;
    Tone statusTone = Tone::secondary;
    // The status text's own help; empty while ready.
    QString statusHelp;
    friend bool operator==(const DeviceIndicator&, const DeviceIndicator&) = default;
};

// The help of the indicator as a whole, which opens Settings on the Device tab.
inline constexpr char16_t kDeviceIndicatorHelp[] = u"Open Settings → Device";
inline constexpr char16_t kSettingsButtonHelp[] = u"Open Settings";
// The launch argument that forces the "SDI audio off" notice.
inline constexpr char kShowSDIAudioOffArgument[] = "-ORVELOShowSDIAudioOff";

// `deviceName` and `lastError` are the engine's texts, none when it has none (or no handle).
DeviceIndicator deviceIndicator(bool deviceReady, const std::optional<QString>& deviceName,
                                const std::optional<QString>& lastError);

// Fixed mode on a ready card output (never an external display).
bool showsFixedOutputNotice(AJAOutputMode outputMode, bool deviceReady, const QString& selectedOutputStableID);
QString fixedOutputNoticeText(AJAOutputFormat defaultOutputFormat);
QString fixedOutputNoticeHelp();

bool sdiAudioIsOff(const QStringList& launchArguments, bool deviceAudioEnabled, bool deviceSupportsSDIAudio,
                   const QString& attachedDeviceName);

}  // namespace orvelo
