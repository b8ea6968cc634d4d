#pragma once

// Files entering the playlist: from the add-files picker and from drops of the file
// manager's files on the column (appended) or on a folder row (inserted as its members).
// Filling an empty playlist selects the first row and, 0.1 s later, loads the current row.
// Every import re-aims the follow-target preload, since new rows can change what plays
// after the current one. Main thread.

#include "mainwindow/playlist/FilePicker.h"
#include "mainwindow/playlist/PlaylistColumnServices.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QUuid>

class QMimeData;

namespace orvelo {

class PlaylistImport final : public QObject {
    Q_OBJECT
public:
    static const QString kPickerMessage;

    PlaylistImport(PlaylistColumnServices services, FilePicker& picker, QObject* parent = nullptr);

    // The picker offers movies, stills and sound files; what comes back is taken as it is.
    static const QStringList& importableExtensions();
    static QStringList importableNameFilters();

    void presentAddFilesPanel();
    void handleFileSelection(const FilePickerResult& result);
    // Whether a drag may drop here: it carries at least one item.
    static bool acceptsDrag(const QMimeData& data);
    // Appends every local file of the drop, in order; other items are skipped. Accepted when
    // it carried at least one item, even if none was a file.
    bool handleDrop(const QMimeData& data);
    // Inserts the dropped files after the folder's last member, as its members.
    bool handleDropIntoFolder(const QMimeData& data, const QUuid& folderID);

private:
    // Appends the files; an empty playlist then selects its first row and loads later.
    void appendFiles(const QList<QUrl>& files);
    void afterImport();

    PlaylistColumnServices services_;
    FilePicker& picker_;
};

}  // namespace orvelo
