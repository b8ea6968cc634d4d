#pragma once

// The statistics window's content: the header and the CPU, GPU, Memory, System and Drives
// cards, redrawn from the monitor's figures on each of its samples, in a scroll area.

#include "tools/stats/DriveStat.h"
#include "tools/stats/GPUStat.h"

#include <QScrollArea>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace orvelo {

class AppSettings;
class CapsuleBadge;
class CoreLoadBars;
class StatsCard;
class SystemStatsMonitor;
class UsageBar;

class SystemStatsView final : public QScrollArea {
    Q_OBJECT
public:
    // Seconds since the machine started; read each time the view is drawn.
    using UptimeSource = std::function<std::optional<double>()>;
    static std::optional<double> systemUptime();

    SystemStatsView(SystemStatsMonitor& monitor, AppSettings& settings, UptimeSource uptime = systemUptime,
                    QWidget* parent = nullptr);

    // Draws the monitor's figures; called on each of its changes.
    void refresh();

    // What tests and screenshots look at.
    QWidget* liveIndicator() const { return live_; }
    StatsCard* cpuCard() const { return cpuCard_; }
    StatsCard* gpuCard() const { return gpuCard_; }
    StatsCard* ramCard() const { return ramCard_; }
    StatsCard* systemCard() const { return systemCard_; }
    StatsCard* drivesCard() const { return drivesCard_; }
    UsageBar* cpuBar() const { return cpuBar_; }
    CoreLoadBars* coreBars() const { return coreBars_; }
    QLabel* coresCaption() const { return coresCaption_; }
    QLabel* ramCaption() const { return ramCaption_; }
    CapsuleBadge* thermalBadge() const { return thermalBadge_; }
    QLabel* uptimeLabel() const { return uptime_; }
    QLabel* scanningLabel() const { return scanning_; }
    // The rows of the GPU and Drives cards, in order.
    const std::vector<QWidget*>& gpuRows() const { return gpuRows_; }
    const std::vector<QWidget*>& driveRows() const { return driveRows_; }
    QLabel* singleGPUName() const { return gpuName_; }

private:
    QWidget* makeHeader();
    void makeCPUCard();
    void makeGPUCard();
    void makeRAMCard();
    void makeSystemCard();
    void makeDrivesCard();
    void showGPUs(const std::vector<stats::GPUStat>& gpus);
    void showDrives(const std::vector<stats::DriveStat>& drives);

    SystemStatsMonitor& monitor_;
    UptimeSource uptimeSource_;
    QVBoxLayout* stack_ = nullptr;
    QWidget* live_ = nullptr;
    StatsCard* cpuCard_ = nullptr;
    UsageBar* cpuBar_ = nullptr;
    CoreLoadBars* coreBars_ = nullptr;
    QLabel* coresCaption_ = nullptr;
    StatsCard* gpuCard_ = nullptr;
    QVBoxLayout* gpuList_ = nullptr;
    QLabel* gpuName_ = nullptr;
    std::vector<QWidget*> gpuRows_;
    std::vector<stats::GPUStat> shownGPUs_;
    StatsCard* ramCard_ = nullptr;
    UsageBar* ramBar_ = nullptr;
    QLabel* ramCaption_ = nullptr;
    StatsCard* systemCard_ = nullptr;
    CapsuleBadge* thermalBadge_ = nullptr;
    QLabel* uptime_ = nullptr;
    StatsCard* drivesCard_ = nullptr;
    QLabel* scanning_ = nullptr;
    QVBoxLayout* driveList_ = nullptr;
    std::vector<QWidget*> driveRows_;
    std::vector<stats::DriveStat> shownDrives_;
};

}  // namespace orvelo
