#pragma once

// What the General settings page computes apart from its widgets: the RAM buffer slider's
// rounding, the buffer's memory estimate and how a project path is shown.

#include <QString>
#include <QStringList>

#include <optional>

namespace orvelo {

inline constexpr qint64 kMinRamBufferFrames = 4;
inline constexpr qint64 kMaxRamBufferFrames = 64;

// A slider position in frames to the depth stored: the nearest whole frame (halves away
// from zero), within 4…64.
qint64 ramBufferFramesAt(double position);
// "Memory: ~120 MB at 1080p · ~480 MB at UHD" for 30 frames; plain digits whatever the locale.
QString ramBufferFootprintText(qint64 frames);
// "~" for the home folder itself and "~/…" below it; any other path, a sibling folder whose
// name merely starts with the home folder's included, stands as it is. No path, or an
// empty one, shows `noPathText`.
QString homeRelativePath(const std::optional<QString>& path, const QString& homeFolder, const QString& noPathText);
// The chooser's filter for project files of these extensions (current one first); JSON
// files when there are none.
QStringList projectNameFilters(const QStringList& extensions);

}  // namespace orvelo
