/*
 * Gathers the enabled LTC channels as 0-based numbers; two outputs set to one channel give a
 * single entry.
 */
#include "mainwindow/TimecodeAudioChannels.h"

#include "settings/AppSettings.h"

namespace orvelo {

QSet<int> timecodeAudioChannels(const AppSettings& settings) {
    QSet<int> channels;
    if (settings.outputLTC.value()) channels.insert(int(settings.ltcChannel.value()) - 1);
    if (settings.xlrLtcEnabled.value()) channels.insert(int(settings.xlrLtcChannel.value()) - 1);
    return channels;
}

}  // namespace orvelo
