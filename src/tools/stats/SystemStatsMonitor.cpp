/*
 * Drives one repeating timer whose action reads each source in turn, stores the figures in members
 * and then announces them with one changed(). The drives take a second path: their sizes come back
 * through a callback, which stores them and emits changed() again. When the processor, load or
 * memory files cannot be read, the previous figures stay.
 */
#include "tools/stats/SystemStatsMonitor.h"

#include "tools/stats/MemoryCounters.h"
#include "tools/stats/MountedVolumes.h"

#include <algorithm>
#include <numeric>

namespace orvelo {
namespace {

int64_t physicalMemory(const std::filesystem::path& root) {
    const std::optional<stats::MemoryCounters> counters = stats::readMemoryCounters(root);
    return counters ? counters->totalBytes : 0;
}

}  // namespace

SystemStatsMonitor& SystemStatsMonitor::shared() {
    static auto* monitor = new SystemStatsMonitor(SystemStatsSources{});
    return *monitor;
}

// The member sources_ is declared first, so it is filled before the total memory and volumes_ are
// set up from it; the parameter has been moved from by then.
SystemStatsMonitor::SystemStatsMonitor(SystemStatsSources sources)
    : sources_(std::move(sources)), ramTotalBytes_(physicalMemory(sources_.root)),
      volumes_(sources_.volumeSpace, sources_.volumeAnswerLimit) {
    timer_.setInterval(kInterval);
    // Precise: a coarse timer may drift by 5 %, and the samples are meant a second apart.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SystemStatsMonitor::sample);
}

void SystemStatsMonitor::start() {
    if (timer_.isActive()) return;
    sample();
    timer_.start();
}

// With the count back at 0, the next start() reads the drives in its first sample.
void SystemStatsMonitor::stop() {
    timer_.stop();
    prevTicks_.clear();
    tick_ = 0;
}

void SystemStatsMonitor::sample() {
    sampleCPU();
    sampleRAM();
    if (const std::optional<stats::LoadAverage> averages = stats::readLoadAverage(sources_.root))
        loadAverage_ = *averages;
    thermalState_ = int(stats::readThermalState(sources_.root));
    gpus_ = stats::sampleGPUs(sources_.root);
    // True at counts 0, 5, 10 and so on.
    if (tick_ % kDriveEvery == 0) sampleDrives();
    ++tick_;
    lastSample_ = QDateTime::currentDateTime();
    emit changed();
}

void SystemStatsMonitor::sampleCPU() {
    std::optional<std::vector<stats::CoreTicks>> ticks = stats::readCoreTicks(sources_.root);
    if (!ticks) return;
    // The loads need the old counters, so they are worked out before prevTicks_ is replaced.
    std::vector<double> loads = stats::coreLoads(prevTicks_, *ticks);
    prevTicks_ = std::move(*ticks);
    cpuPerCore_ = std::move(loads);
    cpuTotal_ = cpuPerCore_.empty()
                    ? 0.0
                    : std::accumulate(cpuPerCore_.begin(), cpuPerCore_.end(), 0.0) / double(cpuPerCore_.size());
}

void SystemStatsMonitor::sampleRAM() {
    const std::optional<stats::MemoryCounters> counters = stats::readMemoryCounters(sources_.root);
    if (!counters) return;
    // Capped at the total read once at construction, so the share shown cannot pass 1.
    ramUsedBytes_ = std::min(counters->usedBytes, ramTotalBytes_);
    ramCacheBytes_ = counters->cacheBytes;
    ramSwapUsedBytes_ = counters->swapUsedBytes;
}

void SystemStatsMonitor::sampleDrives() {
    volumes_.read(stats::readMountedVolumes(sources_.root), [this](std::vector<stats::DriveStat> drives) {
        drives_ = std::move(drives);
        emit changed();
    });
}

}  // namespace orvelo
