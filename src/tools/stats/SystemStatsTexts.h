#pragma once

// What the statistics window shows of the monitor's figures: texts, colours and the sizes
// of bars, kept apart from the widgets so that the rules are tested on their own.

#include "tools/stats/DriveStat.h"
#include "tools/stats/LoadAverage.h"
#include "ui/Tone.h"

#include <QString>

#include <cstdint>

namespace orvelo::stats {

// Red from 0.85, orange from 0.6, else green; the share is not clamped first.
Tone usageTone(double share);
// The CPU card's value: "%.0f%%" of the share clamped to 0…1.
QString cpuValueText(double cpuTotal);
// Decimal units (1 KB = 1000 bytes): "512 bytes", "12 KB", "12.3 MB", "1.23 GB", "4.5 TB".
QString byteText(int64_t bytes);
// "59m", "1h 0m", "1d 0h" from whole seconds.
QString uptimeText(int64_t seconds);

struct ThermalLook {
    QString text;
    Tone tone = Tone::secondary;
};
// A `ThermalState` raw value; any other value reads "Unknown".
ThermalLook thermalLook(int state);

// "N cores · load average 1.00  2.00  3.00".
QString coresCaption(size_t cores, const LoadAverage& averages);
// "cache … · swap …": the caches the kernel gives back on demand and the swap in use.
QString memoryCaption(int64_t cacheBytes, int64_t swapUsedBytes);
// used / total, 0 when total is below 1 byte.
double memoryShare(int64_t usedBytes, int64_t totalBytes);

QString driveBadgeText(const DriveStat& drive);
// The system symbol of the drive's icon.
QString driveSymbol(const DriveStat& drive);
// "… free of …", or "unavailable" for a volume that did not answer.
QString driveSpaceText(const DriveStat& drive);
// Orange when more than 90 % is used, else secondary.
Tone driveSpaceTone(const DriveStat& drive);
// (total − free) / total, 0 when total is below 1 byte.
double driveUsedShare(const DriveStat& drive);

// A usage bar's fill: the share clamped to 0…1 of the width, at least 3 points.
double usageBarFillWidth(double width, double share);
// A core's column: its share of the height, at least 2 points.
double coreColumnFillHeight(double height, double share);

}  // namespace orvelo::stats
