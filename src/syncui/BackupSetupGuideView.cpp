/*
 * Builds the guide once, in the constructor, as a column of parts with a stretch below them. The
 * checklist and troubleshooting cards take their entries from setupChecklist() and
 * setupTroubleshooting(), one row per entry, so those wordings change there and not here. The row
 * builders nest: each gets its labels from text(), which settles format, selection and colour, and
 * then sets the font and wrapping itself. Every widget is created as a child of the page, and
 * adding it to a layout or card gives it its final place.
 */
#include "syncui/BackupSetupGuideView.h"

#include "settingsui/HelpSection.h"
#include "settingsui/SettingsForm.h"
#include "settingsui/StatusDot.h"
#include "syncui/BackupSetupGuideContent.h"
#include "ui/InterfaceScaling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvelo {
namespace {

// Fixed sizes in points: they stay as they are at every interface scale.
constexpr int kPageSpacing = 22;
constexpr int kCardSpacing = 10;
constexpr int kMarkSpacing = 8;
constexpr int kAnswerSpacing = 3;
constexpr int kChecklistSpacing = 10;
// Each checklist row has a layout of its own, so only a fixed width makes this last column line up
// from row to row.
constexpr int kWhereWidth = 190;

// The margins are zeroed because the style's default ones would add up with each nested stack. The
// widget must not have a layout yet, since Qt refuses to install a second one.
QVBoxLayout* stack(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

BackupSetupGuideView::BackupSetupGuideView(QWidget* parent) : QWidget(parent) {
    QVBoxLayout* page = stack(this, kPageSpacing);
    // A braced list is evaluated left to right, so the order here is both the creation order and
    // the order on the page.
    for (QWidget* part : {intro(), step1Network(), step2ShareFolder(), step3MountShare(), step4MacOSPermissions(),
                          step5PairInOrvelo(), checklist(), troubleshooting()})
        page->addWidget(part);
    // Takes the spare height of a tall host, so that the parts stay together at the top.
    page->addStretch(1);
    // Runs last, when the parts and their labels exist.
    makeTextSelectable(*this);
}

QWidget* BackupSetupGuideView::checklist() {
    auto* rows = new QWidget(this);
    rows->setObjectName(QStringLiteral("checklist"));
    QVBoxLayout* layout = stack(rows, kCardSpacing);
    for (const SetupChecklistRow& row : setupChecklist()) layout->addWidget(checklistRow(row));
    return card(QStringLiteral("Checklist"), {rows});
}

QWidget* BackupSetupGuideView::troubleshooting() {
    auto* answers = new QWidget(this);
    QVBoxLayout* layout = stack(answers, kCardSpacing);
    for (const SetupQuestion& entry : setupTroubleshooting()) layout->addWidget(qa(entry.question, entry.answer));
    return card(QStringLiteral("Troubleshooting"), {answers});
}

QWidget* BackupSetupGuideView::card(const QString& title, std::initializer_list<QWidget*> content) {
    // The pointers are copied into a QList because the array behind an initializer_list does not
    // outlive the call.
    return helpSection(title, QList<QWidget*>(content), this);
}

QWidget* BackupSetupGuideView::para(const QString& paragraph) {
    QLabel* label = text(paragraph, true);
    scaledFont(label, TextStyle::callout);
    label->setWordWrap(true);
    return label;
}

QWidget* BackupSetupGuideView::bullet(const QString& line) { return markedLine(QStringLiteral("•"), false, line); }

// numbered(3, …) marks its line "3.". The monospaced mark gives every digit the same width, so the
// texts of one-digit lines start at the same x.
QWidget* BackupSetupGuideView::numbered(int number, const QString& line) {
    return markedLine(QString::number(number) + QLatin1Char('.'), true, line);
}

QWidget* BackupSetupGuideView::markedLine(const QString& mark, bool monospacedMark, const QString& line) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kMarkSpacing);
    QLabel* markLabel = text(mark, true);
    markLabel->setObjectName(QStringLiteral("mark"));
    scaledFont(markLabel, TextStyle::callout, monospacedMark ? std::optional(FontDesign::monospaced) : std::nullopt);
    layout->addWidget(markLabel, 0, Qt::AlignTop);
    // The stretch gives the paragraph all the width the mark leaves, so wrapped lines hang beside
    // the mark, which stays level with the first line.
    layout->addWidget(para(line), 1, Qt::AlignTop);
    return row;
}

QWidget* BackupSetupGuideView::qa(const QString& question, const QString& answer) {
    auto* pair = new QWidget(this);
    QVBoxLayout* layout = stack(pair, kAnswerSpacing);
    QLabel* asked = text(question, false);
    asked->setObjectName(QStringLiteral("question"));
    scaledFont(asked, TextStyle::callout, std::nullopt, QFont::Medium);
    asked->setWordWrap(true);
    layout->addWidget(asked);
    layout->addWidget(para(answer));
    return pair;
}

// Only the item stretches: the number keeps its natural width and the last column its fixed one,
// so a narrower page wraps the item's text first.
QWidget* BackupSetupGuideView::checklistRow(const SetupChecklistRow& row) {
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("checklistRow"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kChecklistSpacing);
    QLabel* number = text(checklistNumber(row.number), true);
    number->setObjectName(QStringLiteral("checklistNumber"));
    scaledFont(number, TextStyle::caption, FontDesign::monospaced);
    QLabel* item = text(row.item, false);
    item->setObjectName(QStringLiteral("checklistItem"));
    scaledFont(item, TextStyle::callout);
    item->setWordWrap(true);
    QLabel* where = text(row.where, true);
    where->setObjectName(QStringLiteral("checklistWhere"));
    scaledFont(where, TextStyle::caption);
    where->setWordWrap(true);
    where->setFixedWidth(kWhereWidth);
    layout->addWidget(number, 0, Qt::AlignTop);
    layout->addWidget(item, 1, Qt::AlignTop);
    layout->addWidget(where, 0, Qt::AlignTop);
    return line;
}

QLabel* BackupSetupGuideView::text(const QString& content, bool secondary) {
    auto* label = new QLabel(content, this);
    // Plain text keeps the checklist numbers' leading space and shows "<" and "&" as typed.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Without the secondary colour the label keeps the palette it inherits.
    if (secondary) colourText(*label, secondaryTextColor(*this));
    return label;
}

}  // namespace orvelo
