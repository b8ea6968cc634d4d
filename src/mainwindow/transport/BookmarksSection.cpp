/*
 * Lays out the add button, the hint and a scrolling list of rows, and keeps them in step with the
 * playlist's current item. Both playlist signals lead to refresh(), which sets the button and the
 * visibility of hint and list, then leaves the rows themselves to rebuildRows(). The add button
 * only asks the bookmark controller to save; the rows are read back from the playlist at the next
 * refresh.
 */
#include "mainwindow/transport/BookmarksSection.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "mainwindow/HoverBrighten.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/transport/BookmarkController.h"
#include "mainwindow/transport/BookmarkMath.h"
#include "mainwindow/transport/BookmarkRow.h"
#include "model/PlaylistManager.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"
#include "ui/symbols/SymbolPainter.h"

namespace orvelo {
namespace {

constexpr int kBookmarksSectionSpacing = 6;
constexpr int kBookmarkRowSpacing = 4;
constexpr int kIconSize = 14;

}  // namespace

// isRelativeMode must be callable already, because the refresh at the end of the constructor calls
// it.
BookmarksSection::BookmarksSection(PlaylistManager& playlist, PlaylistViewState& state, BookmarkController& bookmarks,
                                   std::function<bool()> isRelativeMode, QWidget* parent)
    : QWidget(parent), playlist_(playlist), state_(state), bookmarks_(bookmarks),
      isRelativeMode_(std::move(isRelativeMode)) {
    add_ = new QPushButton(QStringLiteral("Add Bookmark"), this);
    add_->setFlat(true);
    // A click on the button leaves the keyboard focus where it is, for example in a note field.
    add_->setFocusPolicy(Qt::NoFocus);
    add_->setToolTip(QStringLiteral("Save the current playhead position as a jump target for this clip"));
    scaledFont(add_, TextStyle::callout);
    hoverBrighten(add_, kHoverBrightening);
    connect(add_, &QPushButton::clicked, this, [this] { bookmarks_.saveBookmarkAtPlayhead(); });

    hint_ = new QLabel(
        QStringLiteral("No bookmarks yet — press Add Bookmark above to save the current playhead position."), this);
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    hint_->setForegroundRole(QPalette::PlaceholderText);
    scaledFont(hint_, TextStyle::caption);

    // Created without a parent: setWidget() below makes the scroll area its owner.
    auto* rowsHolder = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsHolder);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(kBookmarkRowSpacing);
    // The stretch stays the layout's last item and pushes the rows to the top; rebuildRows()
    // inserts in front of it.
    rowsLayout_->addStretch(1);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(rowsHolder);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kBookmarksSectionSpacing);
    layout->addSpacing(kBookmarksSectionSpacing);
    layout->addWidget(add_);
    layout->addSpacing(kBookmarksSectionSpacing);
    layout->addWidget(hint_);
    layout->addWidget(scroll_, 1);

    connect(&playlist_, &PlaylistManager::currentIndexChanged, this, &BookmarksSection::refresh);
    connect(&playlist_, &PlaylistManager::itemsChanged, this, &BookmarksSection::refresh);
    refresh();
}

// Runs before the base class deletes the child rows. The view state and the bookmark controller
// are still used here, so both must outlive the section.
BookmarksSection::~BookmarksSection() {
    // The note editing ends with the section, and with it the click monitor.
    if (state_.focusedBookmarkID()) bookmarks_.endNoteEditing();
}

void BookmarksSection::refresh() {
    const std::optional<PlaylistItem> row = playlist_.currentItem();
    add_->setEnabled(row.has_value());
    const QColor colour = row ? orveloAccent() : palette().color(QPalette::PlaceholderText);
    QPalette colours = add_->palette();
    colours.setColor(QPalette::ButtonText, colour);
    add_->setPalette(colours);
    add_->setIcon(symbolIcon(u"bookmark.fill", colour, kIconSize));
    // Without a current clip this is false as well, so the hint also stands in for an empty
    // playlist.
    const bool hasBookmarks = row && !row->bookmarks.isEmpty();
    hint_->setVisible(!hasBookmarks);
    scroll_->setVisible(hasBookmarks);
    rebuildRows();
}

void BookmarksSection::rebuildRows() {
    const std::optional<PlaylistItem> row = playlist_.currentItem();
    // The list is empty without a row, so the loops below, which dereference the row, then have
    // nothing to run over.
    const QList<TimecodeBookmark> bookmarks = row ? row->bookmarks : QList<TimecodeBookmark>();
    const bool relative = isRelativeMode_();
    // The sizes are compared first because std::equal reads as many bookmarks as there are rows:
    // two rows against one bookmark would read past the end. Shown A, B against stored B, A counts
    // as a change and rebuilds.
    const bool sameOrder = std::size_t(bookmarks.size()) == rows_.size() &&
                           std::equal(rows_.begin(), rows_.end(), bookmarks.begin(),
                                      [](const BookmarkRow* shown, const TimecodeBookmark& bookmark) {
                                          return shown->bookmarkId() == bookmark.id;
                                      });
    if (sameOrder) {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            rows_[i]->showBookmark(bookmarks[qsizetype(i)], bookmarkTimecode(*row, bookmarks[qsizetype(i)], relative));
        return;
    }
    // Later: the row whose delete button was pressed is still inside its click.
    for (BookmarkRow* shown : rows_) {
        // Deletion waits for the event loop, so the row leaves the layout and is hidden now;
        // otherwise it would still take up space beside its replacements.
        rowsLayout_->removeWidget(shown);
        shown->hide();
        shown->deleteLater();
    }
    rows_.clear();
    for (const TimecodeBookmark& bookmark : bookmarks) {
        auto* shown = new BookmarkRow(bookmark, bookmarkTimecode(*row, bookmark, relative), state_, bookmarks_);
        // The last index belongs to the stretch: the first row goes in at 0, the second at 1. The
        // layout also gives the row its parent.
        rowsLayout_->insertWidget(rowsLayout_->count() - 1, shown);
        rows_.push_back(shown);
    }
}

}  // namespace orvelo
