#pragma once

// The settings of the three output groups that change together, as values compared member
// by member: a change anywhere in a group re-runs the group's push once.

#include "settings/SettingsEnums.h"

#include <QList>
#include <QString>

namespace orvelo {

class AppSettings;

struct TimecodeSettingsSnapshot {
    bool embedSDI = false;
    bool sdiAbsolute = false;
    bool outputLTC = false;
    bool ltcAbsolute = false;
    qint64 ltcChannel = 0;
    double ltcLevelDB = 0.0;
    bool analogLTCAbsolute = false;
    bool xlrLtcEnabled = false;
    qint64 xlrLtcChannel = 0;
    double xlrLtcLevelDB = 0.0;
    bool xlrLtcRelative = false;
    bool keyFillEnabled = false;
    bool keyFillExternal = false;

    static TimecodeSettingsSnapshot of(const AppSettings& settings);
    friend bool operator==(const TimecodeSettingsSnapshot&, const TimecodeSettingsSnapshot&) = default;
};

struct OSCConfigSnapshot {
    bool enabled = false;
    QString host;
    qint64 port = 0;
    QString address;
    OSCTimecodeFormat format = OSCTimecodeFormat::hhmmss;
    OSCSendRate sendRate = OSCSendRate::perFrame;
    QString sourceAddress;
    bool statusEnabled = false;
    QString statusHost;
    qint64 statusPort = 0;

    static OSCConfigSnapshot of(const AppSettings& settings);
    friend bool operator==(const OSCConfigSnapshot&, const OSCConfigSnapshot&) = default;
    // The two differ, and only in the destination hosts, which are typed a key at a time.
    static bool differOnlyInHosts(const OSCConfigSnapshot& a, const OSCConfigSnapshot& b);
};

struct AudioConfigSnapshot {
    bool monitorEnabled = false;
    QString monitorUID;
    double monitorDelayMs = 0.0;
    double monitorRate = 0.0;
    bool deviceEnabled = false;
    QList<qint64> sdiMap;
    QList<qint64> monitorMap;

    static AudioConfigSnapshot of(const AppSettings& settings);
    friend bool operator==(const AudioConfigSnapshot&, const AudioConfigSnapshot&) = default;
};

}  // namespace orvelo
