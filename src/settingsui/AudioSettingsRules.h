#pragma once

// The rules of the Settings window's "Audio" page, apart from its widgets so that tests
// can table them: the monitor device's channel count, the pickers' choices, the delay's
// rounding, the SDI lanes' captions and timecode marks, the two Reset buttons' enablement
// and the one-entry write of a channel map.

#include "settings/AudioDeviceLists.h"
#include "settings/Setting.h"
#include "settingsui/PickerEntries.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace orvelo {

inline constexpr double kMonitorDelayLimitMs = 500;
inline constexpr double kDelaySliderStepMs = 5;
// Lanes of a channel map, and the clip channels a lane can play.
inline constexpr int kRoutingLanes = 16;
// A map entry that plays nothing.
inline constexpr qint64 kSilentLane = -1;

// The output channels of the chosen monitor device: 2 for the system default and for a
// device not listed, otherwise the listed device's count, at least 1.
int monitorDeviceChannels(const QString& monitorDeviceUID, const QList<AudioDevice>& outputDevices);

// "48 kHz", "44.1 kHz".
QString rateLabel(double rate);

// What a committed delay becomes: the nearest whole millisecond (halves away from zero),
// held within ±500 ms.
double committedDelayMs(double ms);
// What the slider stores for a position: the nearest multiple of 5 ms.
double sliderDelayMs(double value);

// The SDI lane's caption: "SDI+XLR 3" for the first eight lanes of a device whose XLR
// breakout mirrors them, otherwise "SDI 3".
QString laneLabel(int lane, bool deviceSupportsXLRLTC);

// Where the timecode outputs put LTC, as the SDI grid marks it.
struct LtcLanes {
    bool outputLTC = false;
    qint64 ltcChannel = 0;
    bool xlrLtcEnabled = false;
    qint64 xlrLtcChannel = 0;
    bool deviceSupportsXLRLTC = false;
};
// "TC" for the lane that carries the SDI LTC, or the breakout's LTC on a device with the
// breakout; none otherwise.
std::optional<QString> laneTCBadge(int lane, const LtcLanes& ltc);

// The clip channel a lane plays: the map's entry, silence past its end.
qint64 laneSource(const ChannelMap& map, int lane);

bool monitorResetEnabled(const ChannelMap& monitorMap, bool monitorAudioEnabled);
// Device audio being off does not matter: a disabled grid's map can still be reset.
bool sdiResetEnabled(const ChannelMap& sdiMap, bool deviceSupportsSDIAudio);

// "System default", each listed device, and "(disconnected device)" for a stored device
// that is not listed.
std::vector<PickerEntry> outputDevicePickerEntries(const QList<AudioDevice>& outputDevices,
                                                   const QString& monitorDeviceUID);
// "Auto (leave device as-is)", each offered rate, and the stored rate marked unsupported
// when the device does not offer it.
std::vector<PickerEntry> sampleRatePickerEntries(const QList<double>& monitorRates, double monitorSampleRate);

// Writes entry `index` of the map as one store of the whole list; an index past the
// map's end writes nothing.
void set(Setting<ChannelMap>& map, int index, qint64 value);

}  // namespace orvelo
