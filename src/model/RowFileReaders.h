#pragma once

// Reads the files of a just-opened project's rows again, on a few reader threads, so that
// the window lists the rows at once from the document's stored information and each row
// takes its file's own reading when it lands. Readings reach the owner's thread in batches,
// at most one every kBatchInterval, so that thousands of rows cost a few redraws. A newer
// read() drops the older one: its readers take no further file, and what they still bring
// back is thrown away. A file that does not answer holds one reader until the probe's read
// deadline passes (its reading then says why it cannot be played), never the window.

#include "model/VideoFileInfo.h"
#include "model/WorkerMailbox.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvelo {

struct RowFile {
    QUuid id;
    QString path;
    int index = -1;  // where the row stood when its read was asked for
};

struct RowReading {
    QUuid id;
    QString path;
    int index = -1;
    // Nothing when the file is missing or is no file to read: the stored information stays.
    std::optional<VideoFileInfo> info;
    bool missing = false;
};

class RowFileReaders final : public QObject {
public:
    static constexpr int kReaderCount = 4;
    static constexpr std::chrono::milliseconds kBatchInterval{100};
    using Landed = std::function<void(const QList<RowReading>& batch)>;

    explicit RowFileReaders(Landed landed, QObject* parent = nullptr);
    ~RowFileReaders() override;

    // Reads these files again, dropping every earlier read; an empty list just drops them.
    void read(QList<RowFile> files);
    // Files of the latest read() not yet handed to `landed`.
    bool isReading() const;

private:
    struct Round;
    static void readFiles(std::shared_ptr<Round> round, std::shared_ptr<WorkerMailbox> mailbox, RowFileReaders* owner);
    void takeBatch();
    // One line for every missing file of the read, however many: a project moved to
    // another machine may miss thousands.
    void reportMissingFiles();

    Landed landed_;
    std::shared_ptr<WorkerMailbox> mailbox_;
    std::shared_ptr<Round> round_;
    QTimer batchTimer_;
    qsizetype missingCount_ = 0;
    QString firstMissing_;  // in name order, so that the line does not depend on the readers' order
};

// One row's file read on the calling thread: a still's size from its header, a movie's or
// an audio file's metadata from the installed probe.
RowReading readRowFile(const RowFile& file);

}  // namespace orvelo
