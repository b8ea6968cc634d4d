#pragma once

// The bookmarks of the current clip: adding one at the playhead, seeking to one, storing a
// note as it is typed (no undo step) and removing one; and the click monitor that ends note
// editing on a click outside every text control while a note has the focus. Main thread.

#include <QObject>
#include <QPointer>
#include <QUuid>

#include "mainwindow/transport/CenterReadoutHooks.h"
#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

struct TimecodeBookmark;
class ClickMonitor;
class ShuttleController;

class BookmarkController : public QObject {
    Q_OBJECT
public:
    BookmarkController(TransportContext context, ShuttleController& shuttle, CenterReadoutHooks readout,
                       QObject* parent = nullptr);
    ~BookmarkController() override;

    // A bookmark at the playhead (not held to the clip), listed after any at the same frame;
    // the centre readout then counts down to the next bookmark.
    void saveBookmarkAtPlayhead();
    // On a mirroring Primary the mirror takes it as a seek in seconds.
    void jumpToBookmark(const TimecodeBookmark& bookmark);
    void updateBookmarkNote(const QUuid& id, const QString& note);
    // Records the "Remove Bookmark" step even when no bookmark has the id.
    void deleteBookmark(const QUuid& id);
    // The note field loses the focus; what was typed is already stored.
    void endNoteEditing();

    bool hasBookmarkFocusMonitor() const { return !bookmarkFocusMonitor_.isNull(); }

private:
    void followFocusedBookmark();
    void installBookmarkFocusMonitor();
    void removeBookmarkFocusMonitor();

    TransportContext context_;
    ShuttleController& shuttle_;
    CenterReadoutHooks readout_;
    QPointer<ClickMonitor> bookmarkFocusMonitor_;
};

}  // namespace orvelo
