/*
 * Turns the device's capability flags and the stored settings into what the timecode indicator and
 * its popover show. One path yields bare available/active pairs, which are counted for the
 * button's text and help; the other yields full row models, which tcOutputRowLook turns into
 * colours and a tag and openSettingsAt into a place in Settings. Both arrays list the routes in
 * the same order and must agree on the flags, or the count would contradict the rows.
 */
#include "mainwindow/column/TimecodeOutputRoutes.h"

#include "settings/AppSettings.h"

#include <algorithm>

namespace orvelo {
namespace {

QString badgeFor(bool relative) { return relative ? QStringLiteral("R") : QStringLiteral("E"); }

}  // namespace

// Each pair is {available, active}, the reverse of the order in TCOutputRowModel. The BNC route
// has no switch, so it counts as on wherever the device has it, and OSC needs no device support,
// so the available count is at least 1.
TCOutputStates tcOutputStates(const SettingsNavigation& deviceCaps, const AppSettings& settings) {
    return {{
        {deviceCaps.deviceSupportsSDIAudio(), settings.embedSDITimecode.value()},
        {deviceCaps.deviceSupportsLTCBNC(), true},
        {deviceCaps.deviceSupportsSDIAudio(), settings.outputLTC.value()},
        {deviceCaps.deviceSupportsXLRLTC(), settings.xlrLtcEnabled.value()},
        {true, settings.oscEnabled.value()},
    }};
}

int tcOutputsActiveCount(const TCOutputStates& states) {
    // A setting can stay on while the device lacks the route, so both flags are tested. With SDI
    // audio missing, BNC present, XLR missing and OSC on, the text is "TC 2/2" even if
    // embedSDITimecode is on.
    return int(std::count_if(states.begin(), states.end(),
                             [](const TCOutputState& state) { return state.available && state.active; }));
}

int tcOutputsAvailableCount(const TCOutputStates& states) {
    return int(std::count_if(states.begin(), states.end(), [](const TCOutputState& state) { return state.available; }));
}

QString tcOutputsIndicatorText(const TCOutputStates& states) {
    return QStringLiteral("TC %1/%2").arg(tcOutputsActiveCount(states)).arg(tcOutputsAvailableCount(states));
}

QString tcOutputsIndicatorHelp(const TCOutputStates& states) {
    return QStringLiteral("%1 of %2 timecode outputs active — click for details.")
        .arg(tcOutputsActiveCount(states))
        .arg(tcOutputsAvailableCount(states));
}

TCOutputRowModels tcOutputRows(const SettingsNavigation& deviceCaps, const AppSettings& settings) {
    const bool sdiAudio = deviceCaps.deviceSupportsSDIAudio();
    const QString oscTarget = settings.oscHost.value() + QLatin1Char(':') + QString::number(settings.oscPort.value()) +
                              QLatin1Char(' ') + settings.oscAddress.value();
    // Positional initialisers: label, active, available, badge, tab, section. The two flags are
    // both bool, so swapping them would still compile.
    return {{
        {QStringLiteral("SDI ATC (RP-188 in VANC)"), settings.embedSDITimecode.value(), sdiAudio,
         badgeFor(settings.sdiTimecodeAbsoluteMode.value()), SettingsTab::timecode, TimecodeSection::sdiATC},
        {QStringLiteral("Analog LTC (BNC) — always on"), true, deviceCaps.deviceSupportsLTCBNC(),
         badgeFor(settings.analogLTCAbsoluteMode.value()), SettingsTab::timecode, TimecodeSection::analogLTCBNC},
        {QStringLiteral("LTC on SDI HANC channel ") + QString::number(settings.ltcChannel.value()),
         settings.outputLTC.value(), sdiAudio, badgeFor(settings.ltcAbsoluteMode.value()), SettingsTab::timecode,
         TimecodeSection::sdiHANCLTC},
        {QStringLiteral("LTC on XLR breakout channel ") + QString::number(settings.xlrLtcChannel.value()),
         settings.xlrLtcEnabled.value(), deviceCaps.deviceSupportsXLRLTC(),
         badgeFor(settings.xlrLtcRelativeMode.value()), SettingsTab::timecode, TimecodeSection::xlrLTC},
        {QStringLiteral("OSC countdown → ") + oscTarget, settings.oscEnabled.value(), true, QStringLiteral("C"),
         SettingsTab::countdown, std::nullopt},
    }};
}

TCOutputRowLook tcOutputRowLook(const TCOutputRowModel& row) {
    TCOutputRowLook look;
    // Tested before active, so a route that is switched on but not supported shows "n/a" and not
    // its badge.
    if (!row.available) {
        look.dotTone = Tone::orange;
        look.dotOpacity = 0.5;
        look.struckThrough = true;
        look.tag = QStringLiteral("n/a");
        look.tagOnChip = true;
        look.tagTone = Tone::orange;
        return look;
    }
    if (row.active) {
        look.dotTone = Tone::green;
        look.labelTone = Tone::primary;
        look.tag = row.badge;
        look.tagOnChip = true;
        return look;
    }
    // Available but off: the tones keep their secondary defaults, and "off" is drawn without a
    // chip.
    look.dotOpacity = 0.3;
    look.tag = QStringLiteral("off");
    return look;
}

void openSettingsAt(const TCOutputRowModel& row, SettingsNavigation& navigation,
                    const std::function<void()>& openSettings) {
    // The OSC row has no section, so an earlier section request is left as it was.
    if (row.section) navigation.setRequestedTimecodeSection(row.section);
    navigation.setRequestedTab(row.tab);
    if (openSettings) openSettings();
}

}  // namespace orvelo
