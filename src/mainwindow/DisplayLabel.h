#pragma once

// Metadata texts read from media files, made safe to show: printable ASCII only.

#include <QString>

namespace orvelo {

// Keeps the characters U+0020…U+007E in order (tabs, line breaks and everything beyond
// ASCII are dropped), trims spaces at both ends, and answers the fallback when nothing is left.
QString displayLabel(const QString& text, const QString& fallback);

}  // namespace orvelo
