/*
 * Turns the monitor's raw figures into the words, tones and bar sizes the window shows. The
 * functions keep no state and touch no widget; each result depends on the arguments alone. Shares
 * are fractions where 1 means full, and the share functions give 0 for an empty total, so callers
 * can pass their results straight to a bar.
 */
#include "tools/stats/SystemStatsTexts.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvelo::stats {

Tone usageTone(double share) {
    if (share >= 0.85) return Tone::red;
    if (share >= 0.6) return Tone::orange;
    return Tone::green;
}

QString cpuValueText(double cpuTotal) {
    // Below 0 reads "0%" and above 1 reads "100%", so a stray load never shows an impossible
    // figure.
    const double percent = cpuTotal < 0 ? 0.0 : std::min(cpuTotal, 1.0) * 100.0;
    return QString::asprintf("%.0f%%", percent);
}

QString byteText(int64_t bytes) {
    if (bytes > -1000 && bytes < 1000) return QString::number(bytes) + (bytes == 1 ? " byte" : " bytes");
    struct Unit {
        const char* name;
        double size;
        int decimals;
    };
    static constexpr std::array<Unit, 4> kUnits = {{{"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}, {"TB", 1e12, 2}}};
    const double value = double(bytes);
    // Starts at the largest unit, which stays chosen when the number is too big for all of them.
    const Unit* unit = &kUnits.back();
    for (const Unit& candidate : kUnits) {
        // The larger unit once the number would round to 1000 of this one.
        if (std::abs(value) / candidate.size < 999.5) {
            unit = &candidate;
            break;
        }
    }
    QString number = QString::number(value / unit->size, 'f', unit->decimals);
    // "1.50 GB" reads "1.5 GB": no trailing zeros after the point.
    if (number.contains('.')) {
        while (number.endsWith('0')) number.chop(1);
        if (number.endsWith('.')) number.chop(1);
    }
    return number + ' ' + QLatin1String(unit->name);
}

QString uptimeText(int64_t seconds) {
    // 90,061 seconds leave 3,661 after the full day, which is one whole hour: "1d 1h". Minutes are
    // dropped from a day on.
    if (seconds >= 86400) return QStringLiteral("%1d %2h").arg(seconds / 86400).arg(seconds % 86400 / 3600);
    if (seconds < 3600) return QStringLiteral("%1m").arg(seconds % 3600 / 60);
    return QStringLiteral("%1h %2m").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

ThermalLook thermalLook(int state) {
    switch (state) {
    case 0: return {QStringLiteral("Nominal"), Tone::green};
    case 1: return {QStringLiteral("Fair"), Tone::yellow};
    case 2: return {QStringLiteral("Serious"), Tone::orange};
    case 3: return {QStringLiteral("Critical"), Tone::red};
    default: return {QStringLiteral("Unknown"), Tone::secondary};
    }
}

QString coresCaption(size_t cores, const LoadAverage& averages) {
    return QString::number(cores) + QStringLiteral(" cores · load average ") +
           QString::asprintf("%.2f  %.2f  %.2f", averages.one, averages.five, averages.fifteen);
}

QString memoryCaption(int64_t cacheBytes, int64_t swapUsedBytes) {
    return QStringLiteral("cache ") + byteText(cacheBytes) + QStringLiteral(" · swap ") + byteText(swapUsedBytes);
}

double memoryShare(int64_t usedBytes, int64_t totalBytes) {
    return totalBytes >= 1 ? double(usedBytes) / double(totalBytes) : 0.0;
}

QString driveBadgeText(const DriveStat& drive) {
    // Internal is tested first, so a drive marked both internal and removable reads "Internal".
    if (drive.isInternal) return QStringLiteral("Internal");
    if (drive.isRemovable) return QStringLiteral("External");
    return QStringLiteral("Network/Other");
}

QString driveSymbol(const DriveStat& drive) {
    return drive.isInternal ? QStringLiteral("internaldrive") : QStringLiteral("externaldrive");
}

QString driveSpaceText(const DriveStat& drive) {
    if (!drive.isAnswering) return QStringLiteral("unavailable");
    return byteText(drive.freeBytes) + QStringLiteral(" free of ") + byteText(drive.totalBytes);
}

Tone driveSpaceTone(const DriveStat& drive) {
    // Strictly above 0.9: 90 used of 100 stays secondary, 91 turns orange.
    return drive.totalBytes >= 1 && driveUsedShare(drive) > 0.9 ? Tone::orange : Tone::secondary;
}

double driveUsedShare(const DriveStat& drive) {
    return drive.totalBytes >= 1 ? double(drive.totalBytes - drive.freeBytes) / double(drive.totalBytes) : 0.0;
}

// At a width of 200, a share of 0.25 fills 50 points, and a share of 0 still shows 3.
double usageBarFillWidth(double width, double share) { return std::max(width * std::clamp(share, 0.0, 1.0), 3.0); }

double coreColumnFillHeight(double height, double share) { return std::max(share * height, 2.0); }

}  // namespace orvelo::stats
