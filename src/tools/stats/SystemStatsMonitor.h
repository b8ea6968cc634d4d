#pragma once

// The sampler behind the statistics window: while it runs it reads, once a second, each
// processor's load and their mean, the load averages, memory, the thermal state and the GPUs'
// utilisation, and on every fifth reading the mounted volumes with their sizes. It keeps no
// history beyond the previous processor counters. Main thread; the volumes' sizes are asked
// off it (VolumeSpaceReader) and arrive a moment after the reading that asked.

#include "tools/stats/CpuTicks.h"
#include "tools/stats/DriveStat.h"
#include "tools/stats/GPUStat.h"
#include "tools/stats/LoadAverage.h"
#include "tools/stats/ThermalState.h"
#include "tools/stats/VolumeSpaceReader.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

namespace orvelo {

// Where the monitor reads: every kernel file under `root`, the volumes' sizes through `volumeSpace`.
struct SystemStatsSources {
    std::filesystem::path root = "/";
    stats::VolumeSpaceQuery volumeSpace = stats::statVolumeSpace;
    std::chrono::milliseconds volumeAnswerLimit = stats::VolumeSpaceReader::kAnswerLimit;
};

class SystemStatsMonitor final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInterval{1000};
    static constexpr int kDriveEvery = 5;

    static SystemStatsMonitor& shared();
    explicit SystemStatsMonitor(SystemStatsSources sources);

    // Samples at once, then once a second; nothing when it already runs.
    void start();
    // Stops sampling; the published values keep their last contents.
    void stop();
    bool isRunning() const { return timer_.isActive(); }

    // One sample: the timer's action.
    void sample();

    double cpuTotal() const { return cpuTotal_; }
    const std::vector<double>& cpuPerCore() const { return cpuPerCore_; }
    stats::LoadAverage loadAverage() const { return loadAverage_; }
    const std::vector<stats::GPUStat>& gpus() const { return gpus_; }
    int64_t ramUsedBytes() const { return ramUsedBytes_; }
    int64_t ramCacheBytes() const { return ramCacheBytes_; }
    int64_t ramSwapUsedBytes() const { return ramSwapUsedBytes_; }
    int64_t ramTotalBytes() const { return ramTotalBytes_; }
    const std::vector<stats::DriveStat>& drives() const { return drives_; }
    // A `stats::ThermalState` raw value.
    int thermalState() const { return thermalState_; }
    const std::optional<QDateTime>& lastSample() const { return lastSample_; }
    int tick() const { return tick_; }
    const std::filesystem::path& root() const { return sources_.root; }
    const stats::VolumeSpaceReader& volumeSpaceReader() const { return volumes_; }

signals:
    // After every sample, and when the drives of a sample arrive.
    void changed();

private:
    void sampleCPU();
    void sampleRAM();
    void sampleDrives();

    SystemStatsSources sources_;
    double cpuTotal_ = 0;
    std::vector<double> cpuPerCore_;
    stats::LoadAverage loadAverage_;
    std::vector<stats::GPUStat> gpus_;
    int64_t ramUsedBytes_ = 0;
    int64_t ramCacheBytes_ = 0;
    int64_t ramSwapUsedBytes_ = 0;
    std::vector<stats::DriveStat> drives_;
    int thermalState_ = int(stats::ThermalState::nominal);
    std::optional<QDateTime> lastSample_;
    const int64_t ramTotalBytes_;
    QTimer timer_;
    std::vector<stats::CoreTicks> prevTicks_;
    int tick_ = 0;
    stats::VolumeSpaceReader volumes_;
};

}  // namespace orvelo
