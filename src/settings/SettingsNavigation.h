#pragma once

// How other windows open the Settings window on a given tab: they set a request, then
// show Settings; the Settings view selects the requested tab and clears the request.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace orvelo {

// The Settings sidebar, in order.
enum class SettingsTab { general, ajaOutput, audio, timecode, countdown, backup, device, osc, help };
// The Help tab's sub-tabs, in order.
enum class HelpSubTab { guide, keyboard, api, backupSetup, logs };
// The Timecode tab's sections another window can ask it to scroll to.
enum class TimecodeSection { sdiATC, analogLTCBNC, sdiHANCLTC, xlrLTC };

inline constexpr SettingsTab kAllSettingsTabs[] = {
    SettingsTab::general, SettingsTab::ajaOutput, SettingsTab::audio, SettingsTab::timecode, SettingsTab::countdown,
    SettingsTab::backup,  SettingsTab::device,    SettingsTab::osc,   SettingsTab::help,
};

QString title(SettingsTab tab);

class SettingsNavigation : public QObject {
    Q_OBJECT
public:
    static SettingsNavigation& shared();

    const std::optional<SettingsTab>& requestedTab() const { return requestedTab_; }
    void setRequestedTab(std::optional<SettingsTab> tab);
    const std::optional<HelpSubTab>& requestedHelpSubTab() const { return requestedHelpSubTab_; }
    void setRequestedHelpSubTab(std::optional<HelpSubTab> subTab);
    // Set together with the Timecode tab; the tab scrolls to it and clears it.
    const std::optional<TimecodeSection>& requestedTimecodeSection() const { return requestedTimecodeSection_; }
    void setRequestedTimecodeSection(std::optional<TimecodeSection> section);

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

    // Installed by the main window, the Settings panels' only road to the attached output:
    // can it output this raster and rate; the reference-lock code and measured reference
    // rate for an output rate; engage the chosen output again (true when it came up).
    std::function<bool(int width, int height, double fps)> deviceFormatSupportHandler;
    std::function<std::pair<int, double>(double fps)> referenceLockCheckHandler;
    std::function<bool()> reEngageDeviceHandler;

signals:
    void requestedTabChanged();
    void requestedHelpSubTabChanged();
    void requestedTimecodeSectionChanged();
    void deviceCapabilitiesChanged();

private:
    std::optional<SettingsTab> requestedTab_;
    std::optional<HelpSubTab> requestedHelpSubTab_;
    std::optional<TimecodeSection> requestedTimecodeSection_;
    bool deviceSupportsLTCBNC_ = true;
    bool deviceSupportsXLRLTC_ = true;
    bool deviceSupportsSDIAudio_ = true;
    bool deviceSupportsKeying_ = false;
    QString attachedDeviceName_;
};

}  // namespace orvelo
