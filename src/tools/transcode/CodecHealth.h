#pragma once

// How well a clip's codec plays: ProRes best, H.264 well enough, anything else may struggle.
// The transcode window shows the rating beside each clip and pre-ticks the poor ones.

#include <QString>
#include <QStringView>

namespace orvelo {

enum class CodecHealth { optimal, ok, poor };

// Rates a codec text (a clip's VideoFileInfo::format) by its whole text, whatever its case:
// "APCH" is optimal, "apch proxy" poor.
CodecHealth rateCodecHealth(QStringView format);

// "Optimal", "OK", "May struggle".
QString displayText(CodecHealth health);

}  // namespace orvelo
