#pragma once

// One bookmark of the current clip: a seek button showing its timecode, its note field
// (each keystroke stored, Return ends the editing) and a delete button. The note field
// holds the shared note focus while it has the keyboard focus.

#include <QWidget>

#include "model/PlaylistTypes.h"

class QLineEdit;
class QToolButton;

namespace orvelo {

class BookmarkController;
class JumpButton;
class PlaylistViewState;

class BookmarkRow : public QWidget {
    Q_OBJECT
public:
    BookmarkRow(const TimecodeBookmark& bookmark, const QString& timecode, PlaylistViewState& state,
                BookmarkController& bookmarks, QWidget* parent = nullptr);

    const QUuid& bookmarkId() const { return bookmark_.id; }
    // A new copy of the same bookmark; a note being typed is left as it stands.
    void showBookmark(const TimecodeBookmark& bookmark, const QString& timecode);

    JumpButton* seekButton() const { return seek_; }
    QLineEdit* noteField() const { return note_; }
    QToolButton* deleteButton() const { return delete_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followFocusedBookmark();

    TimecodeBookmark bookmark_;
    PlaylistViewState& state_;
    JumpButton* seek_;
    QLineEdit* note_;
    QToolButton* delete_;
};

}  // namespace orvelo
