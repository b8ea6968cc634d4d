#pragma once

// The link's "[SYNC]" lines, from the texts the engine builds.

#include "log/Log.h"

#include <QString>

namespace orvelo::synclog {

// Text the peer sent (its name, a reason), as a line may carry it.
inline QString fromPeer(const QString& text) { return QString::fromStdString(log::outsideText(text.toStdString())); }

inline void info(const QString& text) { log::line("SYNC", text.toStdString()); }
inline void warning(const QString& text) { log::warning("SYNC", text.toStdString()); }

}  // namespace orvelo::synclog
