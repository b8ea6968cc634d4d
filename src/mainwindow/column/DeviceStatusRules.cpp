/*
 * Decides the wording, symbols and colours of the device status from the values passed in. Nothing
 * is remembered between calls, so callers must ask again when an input changes.
 */
#include "mainwindow/column/DeviceStatusRules.h"

#include "mainwindow/GenlockMatch.h"

namespace orvelo {

DeviceIndicator deviceIndicator(bool deviceReady, const std::optional<QString>& deviceName,
                                const std::optional<QString>& lastError) {
    // An empty name counts as no name, like a missing one.
    const bool named = deviceName && !deviceName->isEmpty();
    DeviceIndicator indicator;
    if (deviceReady) {
        indicator.state = DeviceIndicatorState::ready;
        indicator.symbol = QStringLiteral("cable.connector");
        indicator.symbolTone = Tone::green;
        indicator.deviceName = named ? *deviceName : QStringLiteral("Output Device");
        indicator.statusText = QStringLiteral("Ready");
        indicator.statusTone = Tone::green;
        return indicator;
    }
    indicator.symbol = QStringLiteral("cable.connector.slash");
    indicator.symbolTone = Tone::secondary;
    // A device that has a name but is not ready is reported as a format error. deviceName stays
    // empty, so the name itself is not shown in this state.
    if (named) {
        indicator.state = DeviceIndicatorState::formatError;
        indicator.statusText = QStringLiteral("Format error");
        indicator.statusTone = Tone::orange;
    } else {
        indicator.state = DeviceIndicatorState::noDevice;
        indicator.statusText = QStringLiteral("No device");
        indicator.statusTone = Tone::secondary;
    }
    // An empty error counts as none. The error "Bad mode" becomes "Bad mode — full details in
    // Settings → Device."
    indicator.statusHelp = lastError && !lastError->isEmpty()
                               ? *lastError + QStringLiteral(" — full details in Settings → Device.")
                               : QStringLiteral("Connect an AJA or Blackmagic device, or check Settings → Device.");
    return indicator;
}

bool showsFixedOutputNotice(AJAOutputMode outputMode, bool deviceReady, const QString& selectedOutputStableID) {
    return outputMode == AJAOutputMode::fixed && deviceReady && !isExternalDisplayOutput(selectedOutputStableID);
}

QString fixedOutputNoticeText(AJAOutputFormat defaultOutputFormat) {
    return QStringLiteral("Fixed ") + displayName(defaultOutputFormat);
}

QString fixedOutputNoticeHelp() {
    return QStringLiteral(
        "Output Mode is Fixed — clips of other formats are spatially scaled and rate-converted to "
        "this format. Change in Settings → Output.");
}

bool sdiAudioIsOff(const QStringList& launchArguments, bool deviceAudioEnabled, bool deviceSupportsSDIAudio,
                   const QString& attachedDeviceName) {
    // The argument wins over the device's state; it must match exactly, including case.
    if (launchArguments.contains(QLatin1String(kShowSDIAudioOffArgument))) return true;
    // All three must hold, so the notice stays away while no device is attached or the device has
    // no SDI audio to switch off.
    return !deviceAudioEnabled && deviceSupportsSDIAudio && !attachedDeviceName.isEmpty();
}

}  // namespace orvelo
