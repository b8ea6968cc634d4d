#pragma once

// What the Timecode panel derives apart from its widgets: the sections in the order shown
// with their titles, which output device capability each needs, their footers, which
// controls take input, the level rows' text and rounding, and the pickers' entries.

#include "settings/SettingsNavigation.h"
#include "settingsui/PickerEntries.h"

#include <QString>

#include <array>
#include <vector>

namespace orvelo {

// The panel's order, which is not the declaration order of TimecodeSection.
inline constexpr std::array<TimecodeSection, 4> kTimecodeSectionOrder{
    TimecodeSection::sdiATC, TimecodeSection::analogLTCBNC, TimecodeSection::xlrLTC, TimecodeSection::sdiHANCLTC};

// The output device capabilities the sections depend on, as the navigation publishes them.
struct TimecodeCapabilities {
    bool sdiAudio = true;
    bool ltcBNC = true;
    bool xlrLTC = true;

    static TimecodeCapabilities of(const SettingsNavigation& navigation);
};

QString sectionTitle(TimecodeSection section);
// Whether the attached output can carry the section's timecode.
bool sectionAvailable(TimecodeSection section, const TimecodeCapabilities& capabilities);

// "this output device" while no device name is known, else "the " and the name.
QString attachedDeviceLabel(const QString& deviceName);
// The section's explanation while available; else "Not available on ", the device and why.
QString sectionFooter(TimecodeSection section, bool available, const QString& deviceName);

// Which of a section's controls take input. The on/off toggle needs only the device; the
// rows under it also need the output switched on (the BNC output has no toggle and is
// always on). Disabled controls still show the stored values.
struct SectionEnabling {
    bool toggle;
    bool rows;
    bool operator==(const SectionEnabling&) const = default;
};
SectionEnabling sectionEnabling(bool available, bool outputOn);

inline constexpr double kMinLtcLevelDB = -30;
inline constexpr double kMaxLtcLevelDB = 0;
// "-6 dBFS": the level to whole decibels, with a full stop whatever the locale.
QString levelText(double levelDB);
// A level slider's value as stored: to the nearest whole decibel, halves away from zero,
// held within -30…0.
double roundedLevel(double sliderValue);

// "Embedded TC" (false), then "Relative TC" (true): true counts from 00:00:00:00 at the
// clip's first frame, for every section alike.
std::vector<PickerEntry> timecodeSourceEntries();
// "Channel 1" … "Channel 8", the XLR breakout's channels.
std::vector<PickerEntry> breakoutChannelEntries();
// "Channel 9" … "Channel 16", the SDI audio channels only HANC LTC may use.
std::vector<PickerEntry> hancChannelEntries();

}  // namespace orvelo
