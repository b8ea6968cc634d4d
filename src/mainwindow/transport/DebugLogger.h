#pragma once

// The debug log file as the transport writes to it: the message with the calling function
// and source line. The application hands in its file logger; tests record the lines.

#include <QString>

#include <functional>

namespace orvelo {

using DebugLogger = std::function<void(const QString& message, const char* function, int line)>;

// Numbers inside debug-log lines: the shortest decimal form that reads back to the same value.
QString debugNumber(double value);

}  // namespace orvelo
