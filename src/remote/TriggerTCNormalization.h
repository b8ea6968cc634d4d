#pragma once

// What the trigger editor makes of the operator's typing: the ASCII digits, right-aligned
// into a timecode at the rate of the incoming LTC (30 fps non-drop when none has come), and
// whether another row already triggers there. Also the editor's status line.

#include "remote/ltc/LTCFrame.h"

#include <QSet>
#include <QString>

#include <optional>

namespace orvelo {

struct NormalizedTrigger {
    QString tc;
    bool duplicate = false;
};

// The characters 0 to 9 of the text, in order; other digits (Arabic-Indic, full-width…)
// are not typed timecode.
QString asciiDigits(const QString& text);

// None when the text holds no digit.
std::optional<NormalizedTrigger> normalizeTrigger(const QString& typed, const std::optional<LTCFrame>& lastFrame,
                                                  const QSet<QString>& taken);

struct TriggerStatusLine {
    enum class Kind { hint, duplicate, ready };
    Kind kind = Kind::hint;
    QString text;
};

TriggerStatusLine triggerStatusLine(const std::optional<NormalizedTrigger>& normalized);

}  // namespace orvelo
