/*
 * Shows one bookmark as a seek button, a note field and a delete button, and passes the operator's
 * actions to the bookmark controller. The row works on its own copy of the bookmark, which
 * showBookmark() replaces. Note focus and the view state's focused id follow each other:
 * eventFilter() writes the id as the focus comes and goes, and followFocusedBookmark() gives up
 * the keyboard when the id is no longer this row's.
 */
#include "mainwindow/transport/BookmarkRow.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/transport/BookmarkController.h"
#include "mainwindow/transport/JumpButton.h"
#include "ui/InterfaceScaling.h"
#include "ui/symbols/SymbolPainter.h"

namespace orvelo {
namespace {

constexpr int kBookmarkItemSpacing = 8;
constexpr int kSeekMinimumWidth = 110;
constexpr int kTrashSize = 14;

QColor deleteColour() {
    QColor red(Qt::red);
    red.setAlphaF(0.85f);
    return red;
}

}  // namespace

BookmarkRow::BookmarkRow(const TimecodeBookmark& bookmark, const QString& timecode, PlaylistViewState& state,
                         BookmarkController& bookmarks, QWidget* parent)
    : QWidget(parent), bookmark_(bookmark), state_(state) {
    seek_ = new JumpButton(timecode, kSeekMinimumWidth, QStringLiteral("Seek to this timecode"), this);
    note_ = new QLineEdit(bookmark.note, this);
    note_->setPlaceholderText(QStringLiteral("Note (optional)…"));
    scaledFont(note_, TextStyle::callout);
    // QLineEdit has no signal for gaining the focus, so the row watches the field's events.
    note_->installEventFilter(this);
    delete_ = new QToolButton(this);
    delete_->setAutoRaise(true);
    delete_->setFocusPolicy(Qt::NoFocus);
    delete_->setIcon(symbolIcon(u"trash", deleteColour(), kTrashSize));
    delete_->setToolTip(QStringLiteral("Remove this bookmark"));
    delete_->setAccessibleName(QStringLiteral("Remove this bookmark"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kBookmarkItemSpacing);
    layout->addWidget(seek_);
    layout->addWidget(note_, 1);
    layout->addWidget(delete_);

    // The handlers read bookmark_ when they run, so after showBookmark() they act on the bookmark
    // shown last. The controller is held by reference and has to outlive the row's connections.
    connect(seek_, &JumpButton::clicked, this, [this, &bookmarks] { bookmarks.jumpToBookmark(bookmark_); });
    // textEdited reports typing but not setText(), so a note set by showBookmark() is not sent
    // back as an edit.
    connect(note_, &QLineEdit::textEdited, this,
            [this, &bookmarks](const QString& text) { bookmarks.updateBookmarkNote(bookmark_.id, text); });
    connect(note_, &QLineEdit::returnPressed, this, [&bookmarks] { bookmarks.endNoteEditing(); });
    connect(delete_, &QToolButton::clicked, this, [this, &bookmarks] { bookmarks.deleteBookmark(bookmark_.id); });
    connect(&state_, &PlaylistViewState::focusedBookmarkIDChanged, this, &BookmarkRow::followFocusedBookmark);
}

void BookmarkRow::showBookmark(const TimecodeBookmark& bookmark, const QString& timecode) {
    bookmark_ = bookmark;
    seek_->setText(timecode);
    // A note being typed is not overwritten, and equal text is not set again, because setText()
    // moves the cursor and clears the field's undo history.
    if (!note_->hasFocus() && note_->text() != bookmark.note) note_->setText(bookmark.note);
}

bool BookmarkRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == note_ && event->type() == QEvent::FocusIn) {
        state_.setFocusedBookmarkID(bookmark_.id);
    } else if (watched == note_ && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A context menu or a switch to another window takes the focus only for a while, so
        // neither ends the editing.
        const bool leftByOperator = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
        // Clears the id only while it is this row's, so an id set for another note stays.
        if (leftByOperator && state_.focusedBookmarkID() == bookmark_.id) state_.setFocusedBookmarkID(std::nullopt);
    }
    return QWidget::eventFilter(watched, event);
}

// clearFocus() leads back into eventFilter(), which leaves the id alone, as it is no longer this
// row's.
void BookmarkRow::followFocusedBookmark() {
    // The note gives up the keyboard when the editing ends elsewhere (Return, an outside click).
    if (note_->hasFocus() && state_.focusedBookmarkID() != bookmark_.id) note_->clearFocus();
}

}  // namespace orvelo
