/*
 * Runs rounds of volume size questions, each on a detached thread whose answer comes back as a
 * queued call on the reader's thread. read() opens a round, ask() starts the threads, answer()
 * records results, and finish() closes the round at the last answer or at the time limit. The
 * generation number ties an answer to its round, so a late one only clears its path from waiting_.
 * The threads share ownership of the mailbox, which therefore outlives the reader while any of
 * them still runs.
 */
#include "tools/stats/VolumeSpaceReader.h"

#include <sys/statvfs.h>

#include <mutex>
#include <system_error>
#include <thread>

namespace orvelo::stats {

// How a question's thread reaches the reader, which may be gone by the time it answers.
struct VolumeSpaceReader::Mailbox {
    std::mutex mutex;
    VolumeSpaceReader* reader = nullptr;
};

std::optional<VolumeSpace> statVolumeSpace(const std::string& mountPath) {
    struct statvfs status {};
    if (::statvfs(mountPath.c_str(), &status) != 0) return std::nullopt;
    // Block counts are in f_frsize units, with f_bsize standing in when that is 0: 1000 blocks of
    // 4096 make 4096000 bytes.
    const auto unit = int64_t(status.f_frsize ? status.f_frsize : status.f_bsize);
    return VolumeSpace{int64_t(status.f_blocks) * unit, int64_t(status.f_bavail) * unit};
}

VolumeSpaceReader::VolumeSpaceReader(VolumeSpaceQuery query, std::chrono::milliseconds answerLimit)
    : query_(std::move(query)), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->reader = this;
    limit_.setSingleShot(true);
    limit_.setInterval(answerLimit);
    connect(&limit_, &QTimer::timeout, this, &VolumeSpaceReader::finish);
}

VolumeSpaceReader::~VolumeSpaceReader() {
    // The lock waits for a thread that is just posting its answer; later threads find null and
    // drop theirs.
    const std::lock_guard lock(mailbox_->mutex);
    mailbox_->reader = nullptr;
}

void VolumeSpaceReader::read(const std::vector<MountedVolume>& volumes,
                             std::function<void(std::vector<DriveStat>)> done) {
    limit_.stop();
    round_ = Round{++generation_, volumes, {}, 0, std::move(done)};
    round_->answers.resize(volumes.size());
    for (size_t i = 0; i < volumes.size(); ++i) {
        // Still holding an earlier question: not answering, and not asked again.
        if (waiting_.contains(volumes[i].path)) continue;
        // Counted before asking, because ask() takes the count back when no thread starts.
        ++round_->unanswered;
        ask(i, volumes[i].path);
    }
    // With no volumes, or none that could be asked, `done` runs before read() returns.
    if (round_->unanswered == 0)
        finish();
    else
        limit_.start();
}

void VolumeSpaceReader::ask(size_t index, const std::string& path) {
    waiting_.insert(path);
    try {
        std::thread([query = query_, mailbox = mailbox_, generation = generation_, index, path] {
            // The query runs outside the lock, so a volume that hangs blocks neither the
            // destructor nor other answers.
            std::optional<VolumeSpace> space = query(path);
            const std::lock_guard lock(mailbox->mutex);
            if (VolumeSpaceReader* reader = mailbox->reader) {
                QMetaObject::invokeMethod(
                    reader,
                    [reader, generation, index, path, space] { reader->answer(generation, index, path, space); },
                    Qt::QueuedConnection);
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to ask on: the volume counts as not reporting its size this round.
        waiting_.erase(waiting_.find(path));
        // An outer value holding an empty inner one means answered without a size; an empty outer
        // one means no answer yet.
        round_->answers[index] = std::optional<VolumeSpace>();
        --round_->unanswered;
    }
}

void VolumeSpaceReader::answer(uint64_t generation, size_t index, const std::string& path,
                               std::optional<VolumeSpace> space) {
    if (const auto held = waiting_.find(path); held != waiting_.end()) waiting_.erase(held);
    if (!round_ || round_->generation != generation || round_->answers[index]) return;
    round_->answers[index] = space;
    if (--round_->unanswered == 0) finish();
}

void VolumeSpaceReader::finish() {
    limit_.stop();
    if (!round_) return;
    // The round is moved out and cleared before `done` runs, so `done` may call read() again.
    Round round = std::move(*round_);
    round_.reset();
    std::vector<DriveStat> drives;
    for (size_t i = 0; i < round.volumes.size(); ++i) {
        const MountedVolume& volume = round.volumes[i];
        DriveStat drive{volume.path, volume.name, 0, 0, volume.isInternal, volume.isRemovable, true};
        if (!round.answers[i]) {
            drive.isAnswering = false;
        } else {
            const std::optional<VolumeSpace>& space = *round.answers[i];
            if (!space || space->totalBytes <= 0) continue;
            drive.totalBytes = space->totalBytes;
            drive.freeBytes = space->freeBytes;
        }
        drives.push_back(std::move(drive));
    }
    sortDrives(drives);
    round.done(std::move(drives));
}

}  // namespace orvelo::stats
