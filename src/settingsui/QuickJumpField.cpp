/*
 * Turns typed text into a stored number of seconds and back. Return and a lost focus both lead to
 * commit, which parses the text, raises the result to at least 1, writes the setting and shows it
 * again as M:SS. Parsing never reports a failure: an unreadable part counts as 0. Changes of the
 * setting are shown through the same formatting, but are skipped while the edit has the focus.
 */
#include "settingsui/QuickJumpField.h"

#include "settings/Setting.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace orvelo {
namespace {

constexpr int kFieldWidth = 64;
constexpr int kFieldRowSpacing = 4;
constexpr qint64 kSecondsPerMinute = 60;

// Spaces and tabs only: a line break is not a blank here.
QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return text.mid(first, last - first);
}

// An optional sign and ASCII digits; anything else, or a number too large, is 0.
qint64 signedInteger(const QString& text) {
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Empty text or a lone sign has no digits to read.
    if (text.size() == digitsFrom) return 0;
    // Each character is checked first because toLongLong alone would also take blanks around the
    // number.
    for (qsizetype index = digitsFrom; index < text.size(); ++index)
        if (text[index] < QLatin1Char('0') || text[index] > QLatin1Char('9')) return 0;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

// Minutes and seconds, held at the integer's limits rather than wrapping around.
qint64 minutesAndSeconds(qint64 minutes, qint64 seconds) {
    qint64 total = 0;
    // The addition can overflow only when both amounts have the same sign, so the sign of the
    // minutes picks the right limit in either case.
    if (__builtin_mul_overflow(minutes, kSecondsPerMinute, &total) || __builtin_add_overflow(total, seconds, &total))
        return minutes < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return total;
}

}  // namespace

QuickJumpField::QuickJumpField(const QString& label, Setting<qint64>& seconds, QWidget* parent)
    : QWidget(parent), label_(label), seconds_(seconds), edit_(new QLineEdit(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kFieldRowSpacing);
    auto* minus = new QLabel(QStringLiteral("−"), this);
    minus->setForegroundRole(QPalette::PlaceholderText);
    edit_->setObjectName(label);
    edit_->setPlaceholderText(QStringLiteral("0:30"));
    edit_->setFixedWidth(kFieldWidth);
    row->addWidget(minus);
    row->addWidget(edit_);
    row->addStretch();
    showStored();

    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::returnPressed, this, &QuickJumpField::commit);
    // The operator's typing is never overwritten; the committed value shows when they leave.
    connect(&seconds_, &SettingBase::changed, this, [this] {
        if (!edit_->hasFocus()) showStored();
    });
}

qint64 QuickJumpField::parse(const QString& text) {
    const QString trimmed = trimBlanks(text);
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon < 0) return signedInteger(trimmed);
    // An empty side is dropped, so "5:" reads as 5 seconds, while "2:15" gives 2 × 60 + 15 = 135.
    // Only the first colon splits: in "1:2:3" the rest "2:3" is unreadable and adds 0, giving 60.
    QStringList parts;
    for (const QString& part : {trimmed.left(colon), trimmed.mid(colon + 1)})
        if (!part.isEmpty()) parts << trimBlanks(part);
    if (parts.isEmpty()) return 0;
    if (parts.size() == 1) return signedInteger(parts.first());
    return minutesAndSeconds(signedInteger(parts[0]), signedInteger(parts[1]));
}

// 185 gives 185 / 60 = 3 and 185 % 60 = 5, padded to "3:05".
QString QuickJumpField::format(qint64 seconds) {
    const qint64 shown = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2")
        .arg(shown / kSecondsPerMinute)
        .arg(shown % kSecondsPerMinute, 2, 10, QLatin1Char('0'));
}

QString QuickJumpField::text() const { return edit_->text(); }

void QuickJumpField::commit() {
    seconds_.set(std::max<qint64>(parse(edit_->text()), 1));
    // After Return the edit still has the focus and the change handler skips it, so the text is
    // renewed here.
    showStored();
}

bool QuickJumpField::eventFilter(QObject* watched, QEvent* event) {
    // A context menu takes the focus only for a moment; the edit goes on after it.
    if (watched == edit_ && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        commit();
    return QWidget::eventFilter(watched, event);
}

void QuickJumpField::showStored() { edit_->setText(format(seconds_.value())); }

}  // namespace orvelo
