/*
 * Shows incoming messages as a list that keeps to the newest one, under a header with the capture
 * state and a Clear button. The log feeds OSCLogModel, whose inserts and resets run
 * followNewest(); the capture state comes straight from the log through showCapturing().
 * OSCLogRowDelegate paints each row by hand from the model's roles. The Clear button acts on the
 * log alone, and the list changes only when the model follows. The constructor ends by calling
 * both slots, so a log that already has entries is shown as it stands.
 */
#include "settingsui/OSCLogView.h"

#include "remote/osc/OSCLog.h"
#include "settingsui/OSCLogModel.h"
#include "settingsui/StatusDot.h"
#include "ui/InterfaceScaling.h"
#include "ui/symbols/SymbolPainter.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace orvelo {
namespace {

constexpr int kHeaderMargin = 8;
constexpr int kHeaderSpacing = 6;
constexpr int kRowMargin = 8;
constexpr int kRowSpacing = 8;
constexpr int kRowGap = 2;
const QColor kUnmatchedOrange(255, 159, 10);
const QColor kRefusedRed(255, 69, 58);

QFont captionFont(const QWidget* widget, std::optional<FontDesign> design) {
    return ScaledStyleFont{uiFontScaleValue(widget), TextStyle::caption, design, std::nullopt}.resolved();
}

// One message: time, the status icon, address and arguments on one line, then why the window
// refused its command when it did.
class OSCLogRowDelegate final : public QStyledItemDelegate {
public:
    // The list is also the QObject parent and so deletes the delegate; setItemDelegate() takes no
    // ownership.
    explicit OSCLogRowDelegate(QListView* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFont mono = captionFont(list_, FontDesign::monospaced);
        const QFontMetrics metrics(mono);
        const QColor secondary = secondaryTextColor(*list_);
        const bool matched = index.data(OSCLogModel::MatchedRole).toBool();
        const QString refusal = index.data(OSCLogModel::RefusalRole).toString();
        const QString parts[] = {index.data(OSCLogModel::TimeRole).toDateTime().toString(OSCLogView::kTimeFormat),
                                 index.data(Qt::DisplayRole).toString(), index.data(OSCLogModel::ArgsRole).toString()};
        const QColor colors[] = {secondary, list_->palette().color(QPalette::Text), secondary};

        painter->save();
        painter->setFont(mono);
        QRect room = option.rect.adjusted(kRowMargin, 0, -kRowMargin, 0);
        // Draws one part and moves the left edge past it, so the order of the calls is the order
        // on the line. A part drawn 60 wide moves the edge by 60 + 8 = 68.
        const auto drawText = [&](const QString& text, const QColor& color) {
            painter->setPen(color);
            // Earlier parts may have used up the line and left a negative width, which is raised
            // to 0.
            const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(room.width(), 0));
            painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
            room.setLeft(room.left() + metrics.horizontalAdvance(shown) + kRowSpacing);
        };
        drawText(parts[0], colors[0]);
        const int iconSize = metrics.ascent();
        const QRect iconBox(room.left(), room.center().y() - iconSize / 2, iconSize, iconSize);
        // Unmatched is tested first: such a message gets the question mark even if a refusal is
        // set, while the refusal text below is still drawn.
        if (!matched) {
            paintSymbol(*painter, u"questionmark.circle", iconBox, kUnmatchedOrange);
        } else if (!refusal.isEmpty()) {
            paintSymbol(*painter, u"xmark.circle.fill", iconBox, kRefusedRed);
        } else {
            paintSymbol(*painter, u"checkmark.circle.fill", iconBox, liveGreen());
        }
        // QRect::right() is the last pixel inside, hence the 1: an icon at 100 and 10 wide has its
        // right at 109, and the address starts at 109 + 1 + 8 = 118.
        room.setLeft(iconBox.right() + 1 + kRowSpacing);
        drawText(parts[1], colors[1]);
        drawText(parts[2], colors[2]);
        if (!refusal.isEmpty()) drawText(QStringLiteral("refused: ") + refusal, kRefusedRed);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The zero width asks for no horizontal room. The height depends on the font alone and not
        // on the row, which setUniformItemSizes() in the view relies on.
        return {0, QFontMetrics(captionFont(list_, FontDesign::monospaced)).height()};
    }

private:
    QListView* list_;
};

}  // namespace

OSCLogView::OSCLogView(OSCLog& log, QWidget* parent)
    : QWidget(parent), log_(log), model_(new OSCLogModel(log, this)), dot_(new StatusDot(this)),
      captureLabel_(new QLabel(this)), clear_(new QPushButton(QStringLiteral("Clear"), this)),
      waiting_(
          new QLabel(QStringLiteral("Waiting for OSC… send a command to this computer on the configured port."), this)),
      list_(new QListView(this)) {
    setMinimumSize(kMinimumSize);
    scaledFont(captureLabel_, TextStyle::caption);
    captureLabel_->setForegroundRole(QPalette::PlaceholderText);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kHeaderMargin, kHeaderMargin, kHeaderMargin, kHeaderMargin);
    header->setSpacing(kHeaderSpacing);
    header->addWidget(dot_);
    header->addWidget(captureLabel_);
    header->addStretch();
    header->addWidget(clear_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    scaledFont(waiting_, TextStyle::caption);
    waiting_->setForegroundRole(QPalette::PlaceholderText);
    waiting_->setWordWrap(true);
    waiting_->setMargin(kHeaderMargin);

    list_->setModel(model_);
    list_->setItemDelegate(new OSCLogRowDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    // A bar that came and went would change the width of the rows and elide their texts anew.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setSpacing(kRowGap / 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(divider);
    layout->addWidget(waiting_);
    layout->addWidget(list_, 1);

    connect(clear_, &QPushButton::clicked, &log_, &OSCLog::clear);
    connect(&log_, &OSCLog::capturingChanged, this, &OSCLogView::showCapturing);
    // Connected after setModel(): slots run in the order they were connected, so the list has
    // heard of the new rows before it is told to scroll.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &OSCLogView::followNewest);
    connect(model_, &QAbstractItemModel::modelReset, this, &OSCLogView::followNewest);
    showCapturing();
    followNewest();
}

QString OSCLogView::captureText() const { return captureLabel_->text(); }

// isHidden() reads the label's own state; isVisible() would also be false while the window is not
// shown.
bool OSCLogView::isWaitingTextShown() const { return !waiting_->isHidden(); }

void OSCLogView::showCapturing() {
    const bool capturing = log_.capturing();
    dot_->setLive(capturing);
    captureLabel_->setText(capturing ? QStringLiteral("Capturing incoming OSC…") : QStringLiteral("Stopped"));
}

void OSCLogView::followNewest() {
    waiting_->setVisible(model_->rowCount() == 0);
    // Watching the newest row's identity, not the count, keeps the list following once the
    // log is full and each new message pushes out the oldest.
    const QUuid newest = model_->lastEntryId();
    // An unchanged newest row leaves the scroll position alone. After clearing, the null id is
    // stored without scrolling, so the next message counts as new.
    if (newest == followedId_) return;
    followedId_ = newest;
    if (!newest.isNull()) list_->scrollToBottom();
}

}  // namespace orvelo
