#pragma once

// Asks mounted volumes for their size off the main thread. A volume whose file system stops
// answering (a network share that went away) holds its question forever, in the kernel; so
// each question runs on a thread of its own, a round of questions ends at a time limit, and
// a volume still holding an earlier question is not asked again until that one is answered.
// Main thread, apart from the questions themselves.

#include "tools/stats/DriveStat.h"
#include "tools/stats/MountedVolumes.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvelo::stats {

struct VolumeSpace {
    int64_t totalBytes = 0;
    int64_t freeBytes = 0;
};

// Called on a question's own thread; nothing when the volume does not report its size.
using VolumeSpaceQuery = std::function<std::optional<VolumeSpace>(const std::string& mountPath)>;

// The size statvfs reports, the space available to the user as free.
std::optional<VolumeSpace> statVolumeSpace(const std::string& mountPath);

class VolumeSpaceReader final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAnswerLimit{1000};

    explicit VolumeSpaceReader(VolumeSpaceQuery query, std::chrono::milliseconds answerLimit = kAnswerLimit);
    ~VolumeSpaceReader() override;

    // Asks every volume and hands `done` the drives, sorted, once all have answered or the
    // limit has passed: a volume that answered without a size, or with none, is left out;
    // one that did not answer is listed as not answering. A round still open is dropped.
    void read(const std::vector<MountedVolume>& volumes, std::function<void(std::vector<DriveStat>)> done);

    // Questions not answered yet, this round's and earlier ones'.
    int questionsOpen() const { return int(waiting_.size()); }

private:
    struct Mailbox;
    struct Round {
        uint64_t generation = 0;
        std::vector<MountedVolume> volumes;
        std::vector<std::optional<std::optional<VolumeSpace>>> answers;
        size_t unanswered = 0;
        std::function<void(std::vector<DriveStat>)> done;
    };

    void ask(size_t index, const std::string& path);
    void answer(uint64_t generation, size_t index, const std::string& path, std::optional<VolumeSpace> space);
    void finish();

    VolumeSpaceQuery query_;
    std::shared_ptr<Mailbox> mailbox_;
    QTimer limit_;
    std::optional<Round> round_;
    uint64_t generation_ = 0;
    std::multiset<std::string> waiting_;
};

}  // namespace orvelo::stats
