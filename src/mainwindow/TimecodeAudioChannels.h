#pragma once

// The output audio channels that carry LTC timecode rather than programme sound. The meters
// draw them apart and mute-all leaves them alone, so both read this one definition.

#include <QSet>

namespace orvelo {

class AppSettings;

// 0-based: the SDI LTC channel while LTC output is on, the XLR LTC channel while the breakout
// LTC is on; one entry when both name the same channel, none when neither is on.
QSet<int> timecodeAudioChannels(const AppSettings& settings);

}  // namespace orvelo
