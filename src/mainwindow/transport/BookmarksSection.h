#pragma once

// The bookmarks of the current clip: the "Add Bookmark" button over the list of bookmark
// rows, or a hint while the clip has none. Rows are kept while the bookmarks keep their
// order, so a note being typed keeps its field and focus; the note focus monitor goes with
// the section.

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvelo {

class BookmarkController;
class BookmarkRow;
class PlaylistManager;
class PlaylistViewState;

class BookmarksSection : public QWidget {
    Q_OBJECT
public:
    // isRelativeMode: the centre readout reads timecode from the clip's first frame.
    BookmarksSection(PlaylistManager& playlist, PlaylistViewState& state, BookmarkController& bookmarks,
                     std::function<bool()> isRelativeMode, QWidget* parent = nullptr);
    ~BookmarksSection() override;

    QPushButton* addButton() const { return add_; }
    QLabel* hint() const { return hint_; }
    const std::vector<BookmarkRow*>& rows() const { return rows_; }

    // The readout's mode changed: the rows' timecodes follow it.
    void refresh();

private:
    void rebuildRows();

    PlaylistManager& playlist_;
    PlaylistViewState& state_;
    BookmarkController& bookmarks_;
    std::function<bool()> isRelativeMode_;
    QPushButton* add_;
    QLabel* hint_;
    QScrollArea* scroll_;
    QVBoxLayout* rowsLayout_;
    std::vector<BookmarkRow*> rows_;
};

}  // namespace orvelo
