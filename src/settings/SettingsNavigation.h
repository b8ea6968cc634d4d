#pragma once

// How other windows open the Settings window on a given place, and what the Settings panels
// know of the attached output device. A window sets a request, then shows Settings; the
// Settings view (or the panel the request is for) takes it and clears it. The player's
// device poll publishes the device's capabilities here, and the main window installs the
// operations through which the panels reach the device.

#include "settings/SettingsEnums.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace orvelo {

// The Settings sidebar, in order.
enum class SettingsTab { general, ajaOutput, audio, timecode, countdown, backup, device, osc, help };
// The Help tab's sub-tabs, in order.
enum class HelpSubTab { guide, keyboard, api, backupSetup, logs };
// The Timecode tab's sections another window can ask it to scroll to.
enum class TimecodeSection { sdiATC, analogLTCBNC, sdiHANCLTC, xlrLTC };

// Raw values are the case names: rawValue, fromRawValue and allCases work on all three.
template <>
struct EnumCases<SettingsTab> {
    static const std::array<std::pair<SettingsTab, std::string_view>, 9> table;
};
template <>
struct EnumCases<HelpSubTab> {
    static const std::array<std::pair<HelpSubTab, std::string_view>, 5> table;
};
template <>
struct EnumCases<TimecodeSection> {
    static const std::array<std::pair<TimecodeSection, std::string_view>, 4> table;
};

QString title(SettingsTab tab);
// The name of the tab's drawn symbol ("gearshape").
QString symbolName(SettingsTab tab);
QString title(HelpSubTab subTab);

// One family of output formats the attached device accepts: "1080p" and its rates on one
// line ("23.98 · 59.94").
struct SupportedFormatRow {
    QString family;
    QString rates;
    bool operator==(const SupportedFormatRow&) const = default;
};

class SettingsNavigation : public QObject {
    Q_OBJECT
public:
    static SettingsNavigation& shared();

    const std::optional<SettingsTab>& requestedTab() const { return requestedTab_; }
    void setRequestedTab(std::optional<SettingsTab> tab);
    // Set together with the Timecode tab; the tab scrolls to it and clears it.
    const std::optional<TimecodeSection>& requestedTimecodeSection() const { return requestedTimecodeSection_; }
    void setRequestedTimecodeSection(std::optional<TimecodeSection> section);
    // Set together with the Help tab; the tab shows it and clears it.
    const std::optional<HelpSubTab>& requestedHelpSubTab() const { return requestedHelpSubTab_; }
    void setRequestedHelpSubTab(std::optional<HelpSubTab> subTab);

    // Installed by the main window when it brings the output up, the Settings panels' only
    // road to the attached output: engage the chosen output again (true when it came up);
    // can it output this raster and rate; the reference-lock code (1 wrong family, 0 suits,
    // -1 no answer) and measured reference rate for an output rate; is a clip loaded on the
    // output (cued, paused or playing). Absent until then.
    std::function<bool()> reEngageDeviceHandler;
    std::function<bool(int width, int height, double fps)> deviceFormatSupportHandler;
    std::function<std::pair<int, double>(double fps)> referenceLockCheckHandler;
    std::function<bool()> clipOnOutputHandler;

    // What the attached output device can do, kept current by the player's device poll.
    // Each setter announces a change only when the value differs.
    bool deviceSupportsLTCBNC() const { return deviceSupportsLTCBNC_; }
    void setDeviceSupportsLTCBNC(bool supported);
    bool deviceSupportsXLRLTC() const { return deviceSupportsXLRLTC_; }
    void setDeviceSupportsXLRLTC(bool supported);
    bool deviceSupportsSDIAudio() const { return deviceSupportsSDIAudio_; }
    void setDeviceSupportsSDIAudio(bool supported);
    bool deviceSupportsKeying() const { return deviceSupportsKeying_; }
    void setDeviceSupportsKeying(bool supported);
    // Empty when no output device is attached.
    const QString& attachedDeviceName() const { return attachedDeviceName_; }
    void setAttachedDeviceName(const QString& name);

    // The output formats the attached device accepts, one row per family (1080p, UHD 2160p,
    // 8K 4320p, in that order, families without an accepted rate left out).
    const QList<SupportedFormatRow>& supportedFormatRows() const { return supportedFormatRows_; }
    // The device name the rows were built for; empty when none.
    const QString& supportedFormatsDevice() const { return supportedFormatsDevice_; }
    // Asks the attached device about each of the 24 output formats, unless no device that
    // carries SDI is attached, the main window has not installed the format query yet, or
    // the rows are already built for this device. An empty answer is never kept as built.
    void refreshSupportedFormats();
    void clearSupportedFormats();

signals:
    void requestedTabChanged();
    void requestedTimecodeSectionChanged();
    void requestedHelpSubTabChanged();
    void deviceCapabilitiesChanged();
    void supportedFormatRowsChanged();

private:
    std::optional<SettingsTab> requestedTab_;
    std::optional<TimecodeSection> requestedTimecodeSection_;
    std::optional<HelpSubTab> requestedHelpSubTab_;
    bool deviceSupportsLTCBNC_ = true;
    bool deviceSupportsXLRLTC_ = true;
    bool deviceSupportsSDIAudio_ = true;
    bool deviceSupportsKeying_ = false;
    QString attachedDeviceName_;
    QList<SupportedFormatRow> supportedFormatRows_;
    QString supportedFormatsDevice_;
};

}  // namespace orvelo
