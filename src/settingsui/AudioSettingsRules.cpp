/*
 * Works out what the audio page shows from stored settings and the list of output devices. Its
 * functions keep no state and answer from their arguments alone, except set, which stores a
 * changed channel map. Lanes count from 0 here, while captions and LTC channel numbers count from
 * 1. An empty device UID stands for the system default, both in the channel count and in the
 * device picker.
 */
#include "settingsui/AudioSettingsRules.h"

#include "settings/ChannelMaps.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace orvelo {
namespace {

constexpr int kDefaultMonitorChannels = 2;
// The lanes an XLR breakout mirrors.
constexpr int kBreakoutLanes = 8;

}  // namespace

int monitorDeviceChannels(const QString& monitorDeviceUID, const QList<AudioDevice>& outputDevices) {
    if (monitorDeviceUID.isEmpty()) return kDefaultMonitorChannels;
    for (const AudioDevice& device : outputDevices)
        if (device.uid == monitorDeviceUID) return std::max(device.channelCount, 1);
    return kDefaultMonitorChannels;
}

QString rateLabel(double rate) {
    // A whole number of kHz loses its decimals: 48000 gives 48 and "48 kHz", while 44100 gives
    // 44.1 and "44.1 kHz".
    const double k = rate / 1000;
    return QString::asprintf(k == std::trunc(k) ? "%.0f kHz" : "%.1f kHz", k);
}

double committedDelayMs(double ms) {
    // std::round takes halves away from zero; adding 0 turns -0 (from -0.4) into 0, which
    // the field would otherwise show as "-0".
    return std::clamp(std::round(ms), -kMonitorDelayLimitMs, kMonitorDelayLimitMs) + 0.0;
}

// 12.4 is 2.48 steps and becomes 10; 12.5 is 2.5 steps and becomes 15. No limit is applied here,
// unlike in committedDelayMs.
double sliderDelayMs(double value) { return std::round(value / kDelaySliderStepMs) * kDelaySliderStepMs; }

QString laneLabel(int lane, bool deviceSupportsXLRLTC) {
    const bool mirrored = deviceSupportsXLRLTC && lane < kBreakoutLanes;
    return (mirrored ? QStringLiteral("SDI+XLR %1") : QStringLiteral("SDI %1")).arg(lane + 1);
}

std::optional<QString> laneTCBadge(int lane, const LtcLanes& ltc) {
    // Lane 2 is channel 3, so a channel of 0, the default in LtcLanes, marks no lane.
    const qint64 n = lane + 1;
    if (ltc.outputLTC && ltc.ltcChannel == n) return QStringLiteral("TC");
    if (ltc.xlrLtcEnabled && ltc.xlrLtcChannel == n)
        return ltc.deviceSupportsXLRLTC ? std::optional(QStringLiteral("TC")) : std::nullopt;
    return std::nullopt;
}

// Only the upper end is checked, so lane must not be negative.
qint64 laneSource(const ChannelMap& map, int lane) { return lane < map.size() ? map[lane] : kSilentLane; }

bool monitorResetEnabled(const ChannelMap& monitorMap, bool monitorAudioEnabled) {
    return monitorAudioEnabled && monitorMap != channel_maps::defaultMonitor();
}

bool sdiResetEnabled(const ChannelMap& sdiMap, bool deviceSupportsSDIAudio) {
    return deviceSupportsSDIAudio && sdiMap != channel_maps::defaultSDI();
}

std::vector<PickerEntry> outputDevicePickerEntries(const QList<AudioDevice>& outputDevices,
                                                   const QString& monitorDeviceUID) {
    std::vector<PickerEntry> entries{{QStringLiteral("System default"), QString()}};
    bool listed = false;
    for (const AudioDevice& device : outputDevices) {
        entries.push_back({device.name, device.uid});
        listed = listed || device.uid == monitorDeviceUID;
    }
    // Keeps a selection for a device that is unplugged now.
    if (!monitorDeviceUID.isEmpty() && !listed)
        entries.push_back({QStringLiteral("(disconnected device)"), monitorDeviceUID});
    return entries;
}

std::vector<PickerEntry> sampleRatePickerEntries(const QList<double>& monitorRates, double monitorSampleRate) {
    std::vector<PickerEntry> entries{{QStringLiteral("Auto (leave device as-is)"), 0.0}};
    for (double rate : monitorRates) entries.push_back({rateLabel(rate), rate});
    // A stored rate of 0 is the Auto row and needs no row of its own. The match is exact, so the
    // stored rate has to equal an offered one to count as supported.
    if (monitorSampleRate > 0 && !monitorRates.contains(monitorSampleRate))
        entries.push_back({rateLabel(monitorSampleRate) + QStringLiteral("  (unsupported)"), monitorSampleRate});
    return entries;
}

void set(Setting<ChannelMap>& map, int index, qint64 value) {
    ChannelMap entries = map.value();
    // Negative indexes are turned away too, before the subscript below could leave the list.
    if (index < 0 || index >= entries.size()) return;
    entries[index] = value;
    map.set(entries);
}

}  // namespace orvelo
