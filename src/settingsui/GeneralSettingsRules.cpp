/*
 * Pure functions for the General page: each result depends on its arguments alone, so none reads a
 * setting or a widget.
 */
#include "settingsui/GeneralSettingsRules.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

qint64 ramBufferFramesAt(double position) {
    // NaN passes through clamp, as each comparison with it is false, and converting it to an
    // integer is undefined.
    if (std::isnan(position)) return kMinRamBufferFrames;
    const double bounded = std::clamp(position, double(kMinRamBufferFrames), double(kMaxRamBufferFrames));
    return qint64(std::round(bounded));
}

QString ramBufferFootprintText(qint64 frames) {
    // QString::number, not the locale: digits without grouping, as in every status text.
    return QStringLiteral("Memory: ~") + QString::number(4 * frames) + QStringLiteral(" MB at 1080p · ~") +
           QString::number(16 * frames) + QStringLiteral(" MB at UHD");
}

QString homeRelativePath(const std::optional<QString>& path, const QString& homeFolder, const QString& noPathText) {
    if (!path || path->isEmpty()) return noPathText;
    // With an empty home folder each path starting with a slash would pass the test below and gain
    // a ~.
    if (homeFolder.isEmpty() || homeFolder == QLatin1String("/")) return *path;
    if (*path == homeFolder) return QStringLiteral("~");
    // The added slash rejects siblings; mid keeps it, so /home/op/a.json becomes ~/a.json for
    // /home/op.
    if (path->startsWith(homeFolder + QLatin1Char('/'))) return QLatin1Char('~') + path->mid(homeFolder.size());
    return *path;
}

QStringList projectNameFilters(const QStringList& extensions) {
    if (extensions.isEmpty()) return {QStringLiteral("JSON (*.json)")};
    QStringList patterns;
    for (const QString& extension : extensions) {
        const QString pattern = QStringLiteral("*.") + extension;
        if (!patterns.contains(pattern)) patterns << pattern;
    }
    return {QStringLiteral("ORVELO projects (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')};
}

}  // namespace orvelo
