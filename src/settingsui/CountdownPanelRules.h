#pragma once

// What the Countdown settings offer, as plain values computed apart from the widgets so
// that tests can table them: the displays and DeckLink outputs that may carry a countdown
// (never the one carrying the programme), the picker rows of the digit formats and colours,
// the size ranges, and how a slider's position becomes a stored size.

#include "settingsui/OutputTarget.h"
#include "settingsui/PickerEntries.h"
#include "ui/ScreenProvider.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace orvelo {

// A screen that may carry the full-screen countdown.
struct CountdownDisplay {
    quint32 id = 0;
    QString name;
    bool operator==(const CountdownDisplay&) const = default;
};

// A DeckLink output that may carry the countdown picture; `pid` is its persistent ID in
// decimal, as the settings store it.
struct CountdownBMDDevice {
    QString pid;
    QString name;
    bool operator==(const CountdownBMDDevice&) const = default;
};

inline constexpr std::pair<qint64, qint64> kDigitsSizeRange{30, 150};
inline constexpr std::pair<qint64, qint64> kLineSizeRange{8, 50};

// The screens in the platform's order, less the one whose "display:<n>" is the programme
// output.
std::vector<CountdownDisplay> countdownDisplays(const QList<ScreenInfo>& screens,
                                                const QString& selectedOutputStableID);
// The DeckLink outputs in enumeration order, less the programme output.
std::vector<CountdownBMDDevice> countdownBMDDevices(const QList<OutputTarget>& outputs,
                                                    const QString& selectedOutputStableID);

// "Not selected" (0), then each display, selecting its id.
std::vector<PickerEntry> countdownDisplayEntries(const std::vector<CountdownDisplay>& displays);
// "None" (the empty text), then each device, selecting its pid.
std::vector<PickerEntry> countdownBMDDeviceEntries(const std::vector<CountdownBMDDevice>& devices);
// "HH:MM:SS", "MM:SS", "Seconds (SSS)", selecting the formats' raw values.
std::vector<PickerEntry> countdownFormatEntries();
// The seven colours, capitalised ("White" … "Gray"), selecting the raw value ("white" …).
std::vector<PickerEntry> countdownColorEntries();

// The size a slider at this position stores: the nearest integer, halves away from zero.
qint64 sliderSize(double position);

}  // namespace orvelo
