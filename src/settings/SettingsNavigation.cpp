#include "settings/SettingsNavigation.h"

namespace orvelo {

QString title(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("General");
    case SettingsTab::ajaOutput: return QStringLiteral("Output");
    case SettingsTab::audio: return QStringLiteral("Audio");
    case SettingsTab::timecode: return QStringLiteral("Timecode");
    case SettingsTab::countdown: return QStringLiteral("Countdown");
    case SettingsTab::backup: return QStringLiteral("Backup");
    case SettingsTab::device: return QStringLiteral("Device");
    case SettingsTab::osc: return QStringLiteral("API");
    case SettingsTab::help: return QStringLiteral("Help");
    }
    return {};
}

SettingsNavigation& SettingsNavigation::shared() {
    static SettingsNavigation navigation;
    return navigation;
}

void SettingsNavigation::setRequestedTab(std::optional<SettingsTab> tab) {
    requestedTab_ = tab;
    emit requestedTabChanged();
}

void SettingsNavigation::setRequestedHelpSubTab(std::optional<HelpSubTab> subTab) {
    requestedHelpSubTab_ = subTab;
    emit requestedHelpSubTabChanged();
}

void SettingsNavigation::setRequestedTimecodeSection(std::optional<TimecodeSection> section) {
    requestedTimecodeSection_ = section;
    emit requestedTimecodeSectionChanged();
}

namespace {

template <typename T>
bool assignIfDifferent(T& stored, const T& value) {
    if (stored == value) return false;
    stored = value;
    return true;
}

}  // namespace

void SettingsNavigation::setDeviceSupportsLTCBNC(bool supported) {
    if (assignIfDifferent(deviceSupportsLTCBNC_, supported)) emit deviceCapabilitiesChanged();
}

void SettingsNavigation::setDeviceSupportsXLRLTC(bool supported) {
    if (assignIfDifferent(deviceSupportsXLRLTC_, supported)) emit deviceCapabilitiesChanged();
}

void SettingsNavigation::setDeviceSupportsSDIAudio(bool supported) {
    if (assignIfDifferent(deviceSupportsSDIAudio_, supported)) emit deviceCapabilitiesChanged();
}

void SettingsNavigation::setDeviceSupportsKeying(bool supported) {
    if (assignIfDifferent(deviceSupportsKeying_, supported)) emit deviceCapabilitiesChanged();
}

void SettingsNavigation::setAttachedDeviceName(const QString& name) {
    if (assignIfDifferent(attachedDeviceName_, name)) emit deviceCapabilitiesChanged();
}

}  // namespace orvelo
