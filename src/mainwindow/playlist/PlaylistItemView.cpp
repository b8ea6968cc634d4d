/*
 * Draws one playlist row and turns mouse input on it into callbacks. relayout computes layout_
 * from the inputs, hover, width and scale; painting, tooltips and hit testing all read that one
 * layout, so what is drawn and what reacts stay in step. A left press is stored in press_, and its
 * release becomes the end of a body drag, a button action or a click. Edits leave as callbacks,
 * and the new state comes back through setRow.
 */
#include "mainwindow/playlist/PlaylistItemView.h"

#include "mainwindow/playlist/DragHandle.h"
#include "mainwindow/playlist/RowEdits.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"
#include "ui/symbols/SymbolPainter.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <cmath>

namespace orvelo {

namespace {

// The in-place name field: Return commits, Escape or losing the focus cancels.
class RenameField final : public QLineEdit {
public:
    // Both hooks may be empty. The row clears onFocusLost before it takes the field down, which
    // tells a finished rename from one the operator left.
    std::function<void()> onEscape;
    std::function<void()> onFocusLost;

    using QLineEdit::QLineEdit;

protected:
    // Escape is accepted here, so it goes neither to the line edit nor on to the parent widgets.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            if (onEscape) onEscape();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        if (onFocusLost) onFocusLost();
    }
};

}  // namespace

// The width is not final yet; resizeEvent lays the row out again once the list has placed it.
PlaylistItemView::PlaylistItemView(RowInputs inputs, RowCallbacks callbacks, double scale, QWidget* coordinateSpace,
                                   QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), callbacks_(std::move(callbacks)), scale_(scale),
      coordinateSpace_(coordinateSpace) {
    setFocusPolicy(Qt::NoFocus);
    relayout();
}

// The height is rounded up just as the list rounds its slots: 30.2 becomes 31.
QSize PlaylistItemView::sizeHint() const { return QSize(400, int(std::ceil(rowHeight(variant(), scale_)))); }

// The callbacks are taken before the comparison because std::function values cannot be compared,
// and the drag handlers behind them may have changed while the inputs did not.
bool PlaylistItemView::setRow(RowInputs inputs, RowCallbacks callbacks) {
    callbacks_ = std::move(callbacks);
    if (inputs == inputs_) return false;
    inputs_ = std::move(inputs);
    relayout();
    update();
    return true;
}

// syncChildren reads the rectangles of layout_, so the layout has to be computed first.
void PlaylistItemView::relayout() {
    layout_ = layoutRow(inputs_, isRowHovered_, width(), scale_);
    setAcceptDrops(variant() == RowVariant::folder);
    syncChildren();
}

// Brings the child widgets in line with the layout. The drag handle is created once and then only
// shown or hidden, while the name field is created for each rename and deleted after it.
void PlaylistItemView::syncChildren() {
    const bool wantsHandle = !layout_.handleRect.isEmpty();
    if (wantsHandle && !handle_) {
        handle_ = new DragHandle(this);
        handle_->setCoordinateSpace(coordinateSpace_);
        // Read at call time: the list hands the row new callbacks on every rebuild.
        handle_->onDragChanged = [this](const RowDragValue& value) {
            if (callbacks_.onDragChanged) callbacks_.onDragChanged(value);
        };
        handle_->onDragEnded = [this](const RowDragValue& value) {
            if (callbacks_.onDragEnded) callbacks_.onDragEnded(value);
        };
    }
    if (handle_) {
        handle_->setVisible(wantsHandle);
        if (wantsHandle) {
            const QSize size = handle_->sizeHint();
            // Centers the handle at its own size in the space the layout gives it: a 10 by 16
            // handle around the point (20, 30) starts at (15, 22).
            handle_->setGeometry(
                QRectF(layout_.handleRect.center() - QPointF(size.width() / 2.0, size.height() / 2.0), QSizeF(size))
                    .toRect());
        }
    }

    const bool wantsRenameField = !layout_.renameRect.isEmpty();
    if (wantsRenameField && !renameField_) showRenameField();
    if (!wantsRenameField && renameField_) {
        // Hidden first, so its loss of focus is not taken for the operator leaving it.
        auto* field = renameField_;
        // Forgotten before it is hidden, so that code called meanwhile finds no field. Deletion
        // waits for the event loop, because the field's own key or focus handler may have led
        // here.
        renameField_ = nullptr;
        static_cast<RenameField*>(field)->onFocusLost = nullptr;
        field->hide();
        field->deleteLater();
    }
    if (renameField_) renameField_->setGeometry(layout_.renameRect.toRect());
}

// The name is filled in only here, at creation. Rebuilds during the rename just move the field, so
// they do not overwrite what has been typed.
void PlaylistItemView::showRenameField() {
    auto* field = new RenameField(this);
    renameField_ = field;
    scaledFont(field, TextStyle::body);
    field->setText(inputs_.item.displayName);
    field->setPlaceholderText(QString());
    connect(field, &QLineEdit::returnPressed, this, [this, field] {
        if (callbacks_.onRenameCommit) callbacks_.onRenameCommit(field->text());
    });
    field->onEscape = [this] {
        if (callbacks_.onRenameCancel) callbacks_.onRenameCancel();
    };
    field->onFocusLost = [this] {
        if (callbacks_.onRenameCancel) callbacks_.onRenameCancel();
    };
    field->show();
    // On the next turn, once the field is placed and shown, the caret goes in.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
}

void PlaylistItemView::resizeEvent(QResizeEvent*) { relayout(); }

void PlaylistItemView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF whole = rect();
    // The highlight goes down first and the elements follow in layout order, so a later element
    // covers an earlier one.
    if (layout_.highlight.fill.isValid()) painter.fillRect(whole, layout_.highlight.fill);
    if (layout_.highlight.outlined) {
        painter.setPen(QPen(orveloAccent(), 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen's width. On a row 400 wide the line runs from 1 to 399, and the 2
        // pixel pen then covers 0 to 2 and 398 to 400, all inside the widget.
        painter.drawRect(whole.adjusted(1, 1, -1, -1));
    }
    for (const RowElement& element : layout_.elements) {
        switch (element.kind) {
        case RowElement::Kind::fill: painter.fillRect(element.rect, element.color); break;
        case RowElement::Kind::symbol: {
            QRectF glyph = element.rect;
            // A positive side draws the glyph as a centered square inside a larger rectangle,
            // which stays whole for hit testing. A side of 12 in a 24 by 24 rectangle leaves 6
            // around it. Otherwise the glyph takes the full rectangle.
            if (element.glyphSide > 0) {
                glyph = QRectF(0, 0, element.glyphSide, element.glyphSide);
                glyph.moveCenter(element.rect.center());
            }
            paintSymbol(painter, element.symbol, glyph, element.color);
            break;
        }
        case RowElement::Kind::text:
            painter.setFont(element.font);
            painter.setPen(element.color);
            painter.drawText(element.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, element.text);
            break;
        case RowElement::Kind::progress: {
            QColor track = rowcolor::secondary();
            track.setAlphaF(0.3f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(track);
            painter.drawRoundedRect(element.rect, 2, 2);
            painter.setBrush(element.color);
            QRectF done = element.rect;
            // progress is a share from 0 to 1 and is not clamped here: 0.25 of a track 200 wide
            // fills 50.
            done.setWidth(element.rect.width() * element.progress);
            painter.drawRoundedRect(done, 2, 2);
            break;
        }
        }
    }
}

bool PlaylistItemView::event(QEvent* event) {
    // With no help under the pointer, ignoring the event lets Qt offer it to the parent widget,
    // and an older tooltip is taken down.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

// Elements without help are passed over, so one that overlaps a button does not hide the button's
// help.
QString PlaylistItemView::toolTipAt(const QPointF& point) const {
    for (const RowElement& element : layout_.elements) {
        if (!element.toolTip.isEmpty() && element.rect.contains(point)) return element.toolTip;
    }
    return {};
}

// Meant for real actions: RowAction::none would match the first element that is not a button.
QRectF PlaylistItemView::actionRect(RowAction action) const {
    for (const RowElement& element : layout_.elements) {
        if (element.action == action) return element.rect;
    }
    return {};
}

RowAction PlaylistItemView::actionAt(const QPointF& point) const {
    for (const RowElement& element : layout_.elements) {
        if (element.action != RowAction::none && element.rect.contains(point)) return element.action;
    }
    return RowAction::none;
}

// Hovering changes only the background, so this swaps the highlight and skips a full layout. The
// flag stays set for later layouts. Attached audio does not react, and leaveEvent then finds
// nothing to undo.
void PlaylistItemView::enterEvent(QEnterEvent*) {
    if (variant() == RowVariant::attachedAudio) return;
    isRowHovered_ = true;
    layout_.highlight = rowBackground(inputs_, true);
    update();
}

void PlaylistItemView::leaveEvent(QEvent*) {
    if (!isRowHovered_) return;
    isRowHovered_ = false;
    layout_.highlight = rowBackground(inputs_, false);
    update();
}

// Gives drag positions in a space that stays put when the row itself moves. mapTo requires that
// space to be an ancestor of the row. Without one, positions stay local.
QPointF PlaylistItemView::inSpace(const QPointF& local) const {
    return coordinateSpace_ ? mapTo(coordinateSpace_.data(), local) : local;
}

void PlaylistItemView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPointF at = event->position();
    // Everything is decided at the press: which button was hit, and whether a body drag may start.
    // Only clips can be dragged by the body; folders and attached audio cannot.
    press_ = Press{at, inSpace(at), actionAt(at), variant() == RowVariant::clip && layout_.bodyRect.contains(at)};
    event->accept();
}

void PlaylistItemView::mouseMoveEvent(QMouseEvent* event) {
    if (!press_ || !press_->onBody) return;
    const RowDragValue value{press_->spaceAt, inSpace(event->position())};
    const QPointF moved = value.translation();
    // Movement below the minimum still counts as a click: 3 across and 4 down is 5, under 6. Once
    // a drag has begun the test is skipped, so moving back to the start does not interrupt it.
    if (!press_->bodyDragging && std::hypot(moved.x(), moved.y()) < kMinimumBodyDragDistance) return;
    press_->bodyDragging = true;
    if (callbacks_.onBodyDragChanged) callbacks_.onBodyDragChanged(value);
}

void PlaylistItemView::mouseReleaseEvent(QMouseEvent* event) {
    if (!press_) return;
    // The press is used up before any callback runs, so a callback that leads back into this row
    // does not find it still open.
    const Press press = *press_;
    press_.reset();
    // Whatever runs below may rebuild the list; nothing of this row is touched afterwards.
    if (press.bodyDragging) {
        const RowDragValue value{press.spaceAt, inSpace(event->position())};
        // The local copy keeps the function alive while it runs, even if the call replaces
        // callbacks_ or removes the row.
        if (auto ended = callbacks_.onBodyDragEnded) ended(value);
        return;
    }
    if (press.action != RowAction::none) {
        // A button acts only when the release is on the same button. Sliding off cancels it, and
        // the return keeps that from counting as a click on the row.
        if (actionAt(event->position()) == press.action) runAction(press.action);
        return;
    }
    if (rect().contains(event->position().toPoint())) click(event->modifiers());
}

// Works on a copy of the callbacks, since an edit can come back through setRow and replace
// callbacks_ during the call. The row's own item is not changed here: onUpdate gets an edited
// copy.
void PlaylistItemView::runAction(RowAction action) {
    const RowCallbacks callbacks = callbacks_;
    switch (action) {
    case RowAction::toggleLoop:
        if (callbacks.onUpdate) callbacks.onUpdate(toggledLoop(inputs_.item));
        break;
    case RowAction::cycleAutoMode:
        if (callbacks.onUpdate) callbacks.onUpdate(cycledAutoMode(inputs_.item));
        break;
    case RowAction::remove:
        if (callbacks.onRemove) callbacks.onRemove();
        break;
    case RowAction::toggleCollapse:
        if (callbacks.onToggleCollapse) callbacks.onToggleCollapse();
        break;
    case RowAction::none: break;
    }
}

// Both lambdas refer to locals of this call, so the click rule has to run them before it returns.
// Attached audio uses a different rule from clips and folders.
void PlaylistItemView::click(Qt::KeyboardModifiers modifiers) {
    const RowCallbacks callbacks = callbacks_;
    const auto select = [&] {
        if (callbacks.onSelect) callbacks.onSelect(modifiers);
    };
    const auto doubleClick = [&] {
        if (callbacks.onDoubleClick) callbacks.onDoubleClick();
    };
    if (variant() == RowVariant::attachedAudio) {
        clickRule_.clickSelectingOnce(select, doubleClick);
    } else {
        clickRule_.clickSelectingFirst(select, doubleClick);
    }
}

// Qt delivers a drop only after the enter was accepted. Only the presence of URLs is tested here;
// sorting out what can be used is left to the drop handler.
void PlaylistItemView::dragEnterEvent(QDragEnterEvent* event) {
    if (variant() == RowVariant::folder && event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty()) {
        event->acceptProposedAction();
    }
}

void PlaylistItemView::dropEvent(QDropEvent* event) {
    // Copied because a drop adds rows, which can hand this row new callbacks while the handler
    // runs. The drop is accepted only if the handler says so.
    const auto onDrop = callbacks_.onDropFiles;
    if (onDrop && onDrop(*event->mimeData())) event->acceptProposedAction();
}

}  // namespace orvelo
