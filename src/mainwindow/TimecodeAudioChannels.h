#pragma once

// The output audio channels that carry LTC: the SDI LTC channel while LTC output is on and
// the breakout (XLR) LTC channel while that is on. Muting all channels never touches them.

#include <QSet>

namespace orvelo {

class AppSettings;

// 0-based output channels (the settings number them from 1).
QSet<int> timecodeAudioChannels(const AppSettings& settings);

}  // namespace orvelo
