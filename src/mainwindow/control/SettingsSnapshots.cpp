/*
 * Copies three groups of settings into plain values that can be compared as a whole. Each of()
 * lists its values in the order of the struct's members, because they are matched by position: two
 * neighbours of the same type, if swapped, would still compile.
 */
#include "mainwindow/control/SettingsSnapshots.h"

#include "settings/AppSettings.h"

namespace orvelo {

TimecodeSettingsSnapshot TimecodeSettingsSnapshot::of(const AppSettings& s) {
    return {s.embedSDITimecode.value(),
            s.sdiTimecodeAbsoluteMode.value(),
            s.outputLTC.value(),
            s.ltcAbsoluteMode.value(),
            s.ltcChannel.value(),
            s.ltcLevelDB.value(),
            s.analogLTCAbsoluteMode.value(),
            s.xlrLtcEnabled.value(),
            s.xlrLtcChannel.value(),
            s.xlrLtcLevelDB.value(),
            s.xlrLtcRelativeMode.value(),
            s.keyFillEnabled.value(),
            s.keyFillExternal.value()};
}

OSCConfigSnapshot OSCConfigSnapshot::of(const AppSettings& s) {
    return {s.oscEnabled.value(),    s.oscHost.value(),      s.oscPort.value(),          s.oscAddress.value(),
            s.oscFormat.value(),     s.oscSendRate.value(),  s.oscSourceAddress.value(), s.oscStatusEnabled.value(),
            s.oscStatusHost.value(), s.oscStatusPort.value()};
}

// Puts a's two hosts into a copy of b; if the copy then equals a, nothing else differs. The a != b
// test keeps equal snapshots from counting. A changed host alone gives true, a changed host and
// port give false.
bool OSCConfigSnapshot::differOnlyInHosts(const OSCConfigSnapshot& a, const OSCConfigSnapshot& b) {
    OSCConfigSnapshot withHostsOfA = b;
    withHostsOfA.host = a.host;
    withHostsOfA.statusHost = a.statusHost;
    return a != b && withHostsOfA == a;
}

AudioConfigSnapshot AudioConfigSnapshot::of(const AppSettings& s) {
    return {s.monitorAudioEnabled.value(), s.monitorDeviceUID.value(),   s.monitorDelayMs.value(),
            s.monitorSampleRate.value(),   s.deviceAudioEnabled.value(), s.sdiChannelMap.value(),
            s.monitorChannelMap.value()};
}

}  // namespace orvelo
