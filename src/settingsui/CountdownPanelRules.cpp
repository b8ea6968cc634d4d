/*
 * Turns screens, output targets and countdown enums into rows for the countdown pickers. Displays
 * and devices take two steps: a filter first drops the output that is already selected, then a
 * second function adds a row for no choice in front of the rest. The selected output is one string
 * for both kinds, told apart by its prefix.
 */
#include "settingsui/CountdownPanelRules.h"

#include "countdown/CountdownState.h"

#include <cmath>

namespace orvelo {

std::vector<CountdownDisplay> countdownDisplays(const QList<ScreenInfo>& screens,
                                                const QString& selectedOutputStableID) {
    std::vector<CountdownDisplay> displays;
    for (const ScreenInfo& screen : screens) {
        // Screen 2 is skipped when the selection is "display:2"; a selection that starts with
        // "bmd:" hides no screen.
        if (QStringLiteral("display:%1").arg(screen.displayNumber) == selectedOutputStableID) continue;
        displays.push_back({screen.displayNumber, screen.name});
    }
    return displays;
}

std::vector<CountdownBMDDevice> countdownBMDDevices(const QList<OutputTarget>& outputs,
                                                    const QString& selectedOutputStableID) {
    static const QString kPrefix = QStringLiteral("bmd:");
    std::vector<CountdownBMDDevice> devices;
    for (const OutputTarget& output : outputs) {
        if (output.vendor != OutputTargetVendor::blackmagic || output.stableID == selectedOutputStableID ||
            !output.stableID.startsWith(kPrefix))
            continue;
        // The prefix was checked above, so cutting its length leaves just the rest: "bmd:42"
        // becomes "42".
        devices.push_back({output.stableID.mid(kPrefix.size()), output.name});
    }
    return devices;
}

std::vector<PickerEntry> countdownDisplayEntries(const std::vector<CountdownDisplay>& displays) {
    // 0 means no display, and it is a qint64 like the other rows' values, so the picker's data has
    // one type throughout.
    std::vector<PickerEntry> entries{{QStringLiteral("Not selected"), qint64(0)}};
    for (const CountdownDisplay& display : displays) entries.push_back({display.name, qint64(display.id)});
    return entries;
}

std::vector<PickerEntry> countdownBMDDeviceEntries(const std::vector<CountdownBMDDevice>& devices) {
    std::vector<PickerEntry> entries{{QStringLiteral("None"), QString()}};
    for (const CountdownBMDDevice& device : devices) entries.push_back({device.name, device.pid});
    return entries;
}

std::vector<PickerEntry> countdownFormatEntries() {
    std::vector<PickerEntry> entries;
    for (const auto& [format, label] :
         {std::pair{CountdownFormat::hhmmss, "HH:MM:SS"}, std::pair{CountdownFormat::mmss, "MM:SS"},
          std::pair{CountdownFormat::seconds, "Seconds (SSS)"}})
        entries.push_back({QString::fromLatin1(label), countdownFormatRawValue(format)});
    return entries;
}

std::vector<PickerEntry> countdownColorEntries() {
    std::vector<PickerEntry> entries;
    for (CountdownColor color :
         {CountdownColor::white, CountdownColor::yellow, CountdownColor::orange, CountdownColor::red,
          CountdownColor::green, CountdownColor::blue, CountdownColor::gray}) {
        const QString raw = countdownColorRawValue(color);
        // The label is the raw value with a capital first letter, so "white" would read "White". A
        // new colour needs an entry in the list above but no label of its own.
        entries.push_back({raw.left(1).toUpper() + raw.mid(1), raw});
    }
    return entries;
}

// Halves go away from zero: 112.5 gives 113 and 112.49 gives 112. The size sliders use this both
// to store a size and to tell whether the handle already shows it, so the two must round alike.
qint64 sliderSize(double position) { return qint64(std::llround(position)); }

}  // namespace orvelo
