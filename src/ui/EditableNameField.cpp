/*
 * Swaps a shortened label and pencil for a line editor and back, with setEditing() as the one
 * switch between the two states. Return, loss of focus and an outside click each read the draft,
 * leave the editing state and then emit commit(). Because the flag drops first, a second trigger
 * for the same edit finds nothing to do. The stored name does not change on commit: the label
 * shows the old one until the owner calls setText().
 */
#include "ui/EditableNameField.h"

#include "ui/ClickMonitor.h"
#include "ui/InterfaceScaling.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace orvelo {
namespace {

// A one-line name shortened in the middle when it does not fit.
class MiddleElidedLabel final : public QLabel {
public:
    using QLabel::QLabel;
    void setFullText(const QString& text) {
        fullText_ = text;
        setToolTip(text);
        refresh();
    }
    // Room for three ellipses is enough, so a long name does not stop the layout from narrowing
    // the label.
    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, QLabel::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        refresh();
    }
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) refresh();
    }

private:
    // Shortens from the full name each time, so hidden characters return when the label widens.
    void refresh() { setText(fontMetrics().elidedText(fullText_, Qt::ElideMiddle, width())); }
    QString fullText_;
};

bool isTextView(const QWidget* widget) {
    return qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

constexpr int kMaximumWidth = 260;

}  // namespace

EditableNameField::EditableNameField(QString text, QString defaultText, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), defaultText_(std::move(defaultText)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    setMaximumWidth(kMaximumWidth);

    auto* label = new MiddleElidedLabel(this);
    label->setFullText(text_);
    label_ = label;

    pencil_ = new QToolButton(this);
    pencil_->setText(QStringLiteral("✎"));
    pencil_->setToolTip(QStringLiteral("Rename clip"));
    pencil_->setAutoRaise(true);
    pencil_->setFocusPolicy(Qt::NoFocus);
    pencil_->setForegroundRole(QPalette::PlaceholderText);
    scaledFont(pencil_, TextStyle::caption);
    connect(pencil_, &QToolButton::clicked, this, [this] { setEditing(true); });

    editor_ = new QLineEdit(this);
    editor_->setFrame(false);
    editor_->hide();
    editor_->installEventFilter(this);
    // Hiding the editor can make it lose focus, but isEditing_ is already false by then, so the
    // name is not committed twice.
    connect(editor_, &QLineEdit::returnPressed, this, [this] {
        const QString draft = editor_->text();
        setEditing(false);
        emit commit(draft);
    });

    layout->addWidget(label_, 1);
    layout->addWidget(editor_, 1);
    layout->addWidget(pencil_);
    layout->addStretch();
}

// Deletes the monitor while the members its handler uses still exist; as a mere child it would
// outlive them.
EditableNameField::~EditableNameField() { removeOutsideClickMonitor(); }

// During an edit this changes the name and the label but leaves the draft alone.
void EditableNameField::setText(const QString& text) {
    text_ = text;
    static_cast<MiddleElidedLabel*>(label_)->setFullText(text_);
}

void EditableNameField::setEditing(bool editing) {
    // Asking for the current state does nothing and emits no signal.
    if (editing == isEditing_) return;
    isEditing_ = editing;
    if (editing) {
        // Starts from the stored name, so a draft dropped earlier does not come back.
        editor_->setText(text_);
        label_->hide();
        pencil_->hide();
        editor_->show();
        // Focus on the next turn, once the field is laid out and visible.
        QTimer::singleShot(0, editor_, [editor = editor_] { editor->setFocus(Qt::OtherFocusReason); });
        installOutsideClickMonitor();
    } else {
        removeOutsideClickMonitor();
        editor_->hide();
        label_->show();
        pencil_->show();
    }
    emit editingChanged(editing);
}

// Reached from both the focus loss and the delayed outside click; whichever comes second returns
// here.
void EditableNameField::commitIfEditing() {
    if (!isEditing_) return;
    const QString draft = editor_->text();
    setEditing(false);
    emit commit(draft);
}

bool EditableNameField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && isEditing_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // No commit() here: the owner hears just editingChanged(false).
            setEditing(false);
            return true;  // the edit's own key: a dialog around the field must not close
        }
        if (event->type() == QEvent::FocusOut) commitIfEditing();
    }
    return QWidget::eventFilter(watched, event);
}

void EditableNameField::installOutsideClickMonitor() {
    if (outsideClickMonitor_) return;
    outsideClickMonitor_ = new ClickMonitor([this](QWidget* window, QWidget* hit) { outsideClick(window, hit); }, this);
}

void EditableNameField::removeOutsideClickMonitor() { delete outsideClickMonitor_; }

void EditableNameField::outsideClick(QWidget* window, QWidget* hit) {
    // A press outside the window, or in one that belongs to no widget, does not end the edit.
    if (!window || !hit) return;
    // Inside the text being edited, or in another multi-line text view: editing goes on.
    for (const QWidget* widget = hit; widget; widget = widget->parentWidget())
        if (widget == editor_ || isTextView(widget)) return;
    // Put off until the monitor's handler has returned, since committing deletes that monitor. The
    // click also reaches its target first.
    QTimer::singleShot(0, this, &EditableNameField::commitIfEditing);
}

}  // namespace orvelo
