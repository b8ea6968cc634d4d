#pragma once

// What the delete and clear confirmations show and do, the commits of the trigger-timecode
// and web-page sheets, the error alert's switch, and removing the whole selection. Every
// edit marks the project modified; edits that can change what plays next re-aim the
// follow-target preload. Main thread.

#include "mainwindow/playlist/PlaylistColumnServices.h"
#include "web/WebPageEditTarget.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace orvelo {

class PlaylistEditCommits final : public QObject {
    Q_OBJECT
public:
    // Starts following the player's error message into the view state's error switch.
    explicit PlaylistEditCommits(PlaylistColumnServices services, QObject* parent = nullptr);

    // About the row at the view state's pending delete index; false or empty when none is there.
    bool pendingDeleteIsFolder() const;
    QString pendingDeleteMessage() const;
    // Removes the confirmed row, found by its id: an edit while the dialog was open (a remote
    // command, the mirror, an undo) may have moved it, and a row that is gone is not replaced
    // by whatever took its place.
    void commitDelete(const QUuid& itemID);
    void commitClear();

    // The trigger timecodes of every row but this one.
    QSet<QString> takenTriggers(const QUuid& itemID) const;
    // Refuses a trigger another row holds; none clears the row's trigger.
    void commitTriggerTC(const QUuid& itemID, const std::optional<QString>& tc);
    // urlString arrives normalised and name trimmed.
    void commitWebPage(const WebPageEditTarget& target, const QString& urlString, const QString& name);

    // Removes every selected row without asking; unloads the player when the current row goes.
    void handleRemoveSelected();

private:
    void afterRemoval();
    void commitWebPageEdit(const QUuid& itemID, const QString& urlString, const QString& name);
    void commitWebPageAdd(const std::optional<QUuid>& intoFolder, const QString& urlString, const QString& name);

    PlaylistColumnServices services_;
};

// The clear confirmation's message for that many rows (folder rows count).
QString clearConfirmationMessage(int clipCount);

}  // namespace orvelo
