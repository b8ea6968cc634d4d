#pragma once

// The main window's project file: its name and location, whether the playlist changed
// since the last save or load, and saving and opening project documents. Main thread.

#include "model/PlaylistItem.h"
#include "model/ProjectFile.h"
#include "model/RowFileReaders.h"
#include "model/WorkerMailbox.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvelo {

class AppSettings;
class PlaylistManager;
class ProjectSettingsSync;
class SettingsRegistry;

// What the save panel shows; the panel answers the chosen path, or nothing when cancelled.
struct ProjectSavePanelRequest {
    QString title;
    QString message;
    QString proposedFileName;
    QString nameFieldLabel;
    QString prompt;
    QStringList allowedExtensions;
};
using ProjectSavePanel =
    std::function<void(const ProjectSavePanelRequest& request, std::function<void(std::optional<QString> path)> done)>;

// The services a project manager works with; the application wires in its own.
struct ProjectServices {
    const SettingsRegistry* registry = nullptr;
    ProjectSettingsSync* settingsSync = nullptr;
    AppSettings* settings = nullptr;
    std::function<bool()> isPairedBackup;
    QString documentsFolder;
    ProjectSavePanel savePanel;
};

class ProjectManager : public QObject {
    Q_OBJECT
public:
    static inline const QString fileExtension = QStringLiteral("orvelo");
    static const QStringList& projectExtensions();

    explicit ProjectManager(ProjectServices services, QObject* parent = nullptr);
    ~ProjectManager() override;

    const std::optional<QString>& currentProjectName() const { return currentProjectName_; }
    const std::optional<QString>& currentProjectPath() const { return currentProjectPath_; }
    bool hasUnsavedChanges() const { return hasUnsavedChanges_; }
    // Set by whatever edits the playlist or the synced settings.
    void setHasUnsavedChanges(bool changed);

    // With stableDates both dates are 1970-01-01, so equal playlists give equal documents.
    ProjectFile makeProjectFile(const QString& name, const PlaylistManager& playlist, bool stableDates) const;
    // The document a save writes, dated now: also what the paired Backup is sent. Nothing
    // (with the reason) when a number in it is not finite.
    std::optional<QByteArray> projectDocument(const QString& name, const PlaylistManager& playlist,
                                              QString* error) const;
    // Writes atomically: a failed save leaves any earlier file as it was.
    bool saveProject(const QString& name, const PlaylistManager& playlist, const std::optional<QString>& path);
    // A dismissed panel is no failure: the operator chose not to save.
    enum class PanelSave { saved, failed, cancelled };
    void saveProjectWithPanel(const PlaylistManager& playlist, std::function<void(PanelSave outcome)> completion);
    // Reads and decodes the document on a worker; on a later turn of the main loop the
    // settings, then every row (from the document's stored information), are taken at once,
    // and `completion` hears whether the project opened. The rows' files are then read
    // again by RowFileReaders and each row takes its reading as it lands. A newer open (or
    // newProject) drops an older one that has not finished, completion and readings alike.
    // A document whose drive gets no answer to a read within kReadTimeLimit (its drive or
    // share stopped answering) fails then, leaving the current project as it is, and
    // openProblem() says so; what its read brings back later is dropped. Only the drive is
    // timed: a read that answers steadily, and the decoding after it, take what they take.
    // Only a regular file (or a link to one) of at most kMaxDocumentBytes is read: a device, a
    // FIFO or a folder is refused without waiting and a larger file before it is read; a
    // document whose parse would take more than kMaxParseBytes is not parsed. Each fails the
    // open with openProblem() saying why.
    void loadProject(const QString& path, PlaylistManager& playlist,
                     std::function<void(bool opened)> completion = nullptr);
    static constexpr std::chrono::milliseconds kReadTimeLimit{10000};
    // A show of 100,000 rows takes about 40 MB: three times that is more than any real one.
    static constexpr qint64 kMaxDocumentBytes = qint64(128) << 20;
    // The parse of that show takes about 300 MB, and that of a document of this size made of
    // such rows about 700 MB; a text dense with small objects or arrays takes far more.
    static constexpr qint64 kMaxParseBytes = qint64(1) << 30;
    // Why the latest open failed, for the operator, when it is something to act on (the
    // document's drive or share did not answer, or the file is no document to read); empty
    // otherwise.
    const QString& openProblem() const { return openProblem_; }
    void newProject();
    // Files of the latest opened project still being read again.
    bool isReadingFiles() const { return rowReaders_.isReading(); }

    static ProjectClip projectClip(const PlaylistItem& item);
    // The rows as the document stores them; touches no file.
    static QList<PlaylistItem> buildItems(const ProjectFile& file);

signals:
    void currentProjectChanged();
    void hasUnsavedChangesChanged();

private:
    QString saveLocation(const QString& name) const;
    void setCurrentProject(const std::optional<QString>& name, const std::optional<QString>& path);
    struct OpenedDocument;
    // The open in progress, as asked for on this thread; its reader thread holds none of it.
    struct PendingOpen {
        std::uint64_t generation = 0;
        QPointer<PlaylistManager> playlist;
        std::function<void(bool)> completion;
    };
    // The open of this generation, ending it; nothing when a newer one (or none) is pending.
    std::optional<PendingOpen> takePendingOpen(std::uint64_t generation);
    void takeOpenedDocument(std::uint64_t generation, OpenedDocument& opened);
    void takeReadings(const QList<RowReading>& batch);
    // What the reader thread has had from the drive so far, for the deadline's checks.
    struct DriveAnswers {
        std::atomic<std::uint64_t> count{0};
        std::atomic<bool> complete{false};
    };
    // Looks at the drive's answers every tenth of the limit; gives the open up once none
    // came for the whole limit.
    void scheduleDriveCheck(std::uint64_t generation, const QString& path);
    void checkDriveAnswers(std::uint64_t generation, const QString& path);
    void giveUpOpen(std::uint64_t generation, const QString& path);
    void cancelOpenDeadline();

    ProjectServices services_;
    std::optional<QString> currentProjectName_;
    std::optional<QString> currentProjectPath_;
    bool hasUnsavedChanges_ = false;
    std::shared_ptr<WorkerMailbox> openMailbox_;
    // The next check of the open in progress's drive; 0 when none is pending.
    std::uint64_t openDeadline_ = 0;
    std::shared_ptr<DriveAnswers> openDriveAnswers_;
    std::uint64_t driveAnswersSeen_ = 0;
    std::chrono::nanoseconds lastDriveAnswerAt_{};
    std::optional<PendingOpen> pendingOpen_;
    QString openProblem_;
    RowFileReaders rowReaders_;
    // The playlist the readings of the latest open go to.
    QPointer<PlaylistManager> readingsFor_;
};

}  // namespace orvelo
