#pragma once

// Every second, checks whether each clip row's file can be read, off the main thread on a
// worker of its own, and has the rows redrawn when an answer changed. One sweep at a time:
// a tick that finds the last sweep still running (a mount that stopped answering) skips,
// so blocked checks never pile up. Results are applied on the main thread.
//
// A row whose file its probe found unplayable (empty, damaged) is read again once its file
// changes (size or modification time), and takes the new reading when it differs, so that
// a file copied again in place clears the row's error. Unchanged files cost one look at
// their size and time per sweep; rows without a problem are never probed here, nor are pipes
// and devices, whose readings would take what their writer sends.

#include "core/AppTime.h"
#include "model/VideoFileInfo.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orvelo {

class PlaylistManager;
class WorkerMailbox;

class AvailabilitySweep final : public QObject {
public:
    // Whether the file at a path can be read; called on the worker.
    using ReadabilityCheck = std::function<bool(const QString& path)>;
    static constexpr std::chrono::milliseconds kInterval{1000};

    explicit AvailabilitySweep(PlaylistManager& playlist, ReadabilityCheck check = nullptr, QObject* parent = nullptr);
    ~AvailabilitySweep() override;

    // Starts the ticks on appScheduler(); a second call does nothing.
    void start();
    // A sweep's checks are running or its results are still on their way.
    bool isSweeping() const { return sweeping_; }

private:
    struct Findings;
    // What identifies one version of a file: its size and modification time.
    struct FileStamp {
        qint64 size = -1;
        qint64 modifiedMs = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    struct Reading {
        FileStamp stamp;
        VideoFileInfo info;
    };

    void scheduleTick();
    void tick();
    void apply(const Findings& findings);
    void takeReadings(const Findings& findings);
    static FileStamp stampOf(const QString& path);

    PlaylistManager& playlist_;
    ReadabilityCheck check_;
    std::shared_ptr<WorkerMailbox> mailbox_;
    // The newest probe of each unplayable row's file, by path.
    QHash<QString, Reading> readings_;
    Scheduler::TaskId nextTick_ = 0;
    bool started_ = false;
    bool sweeping_ = false;
    bool reportedStall_ = false;
};

}  // namespace orvelo
