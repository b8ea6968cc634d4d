// The setup guide: the checklist's twelve rows with numbers that end in one column, every
// text selectable, paddings and the where-column fixed while the fonts follow the interface
// scale, its own window made once and brought forward, and its pictures at both scales.

#include "ScaledScreenshot.h"
#include "syncui/BackupSetupGuideContent.h"
#include "syncui/BackupSetupGuideView.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

TEST(BackupSetupGuide, ChecklistHasItsTwelveRowsNumberedInOneColumn) {
    BackupSetupGuideView view;
    const QList<QWidget*> rows = view.findChildren<QWidget*>(QStringLiteral("checklistRow"));
    ASSERT_EQ(rows.size(), 12);
    // Both counts stop the test on a mismatch, because the loop indexes the widgets and the table
    // with the same i.
    ASSERT_EQ(setupChecklist().size(), 12u);
    for (int i = 0; i < rows.size(); ++i) {
        const SetupChecklistRow& row = setupChecklist()[i];
        // Rows are matched by position, so the widgets have to be found in the order in which the
        // table lists them.
        EXPECT_EQ(row.number, i + 1);
        // Padding to two characters makes 1 read " 1" and leaves 12 as it is, which lets the last
        // digits line up.
        EXPECT_EQ(rows[i]->findChild<QLabel*>(QStringLiteral("checklistNumber"))->text(),
                  QString::number(i + 1).rightJustified(2, QLatin1Char(' ')));
        EXPECT_EQ(rows[i]->findChild<QLabel*>(QStringLiteral("checklistItem"))->text(), row.item);
        EXPECT_EQ(rows[i]->findChild<QLabel*>(QStringLiteral("checklistWhere"))->text(), row.where);
    }
    EXPECT_EQ(checklistNumber(1), " 1");
    EXPECT_EQ(checklistNumber(9), " 9");
    EXPECT_EQ(checklistNumber(10), "10");
    EXPECT_EQ(checklistNumber(12), "12");
    // Indexes are one below the printed number, so [2] is row 3. The host name comes from the
    // content's own function, so changing the example host does not break this line.
    EXPECT_EQ(setupChecklist()[2].item, "ping " + exampleBackupHostName() + " answers");
    EXPECT_EQ(setupChecklist()[10].item, "Prevent sleep on");
    EXPECT_EQ(setupChecklist()[11].item, "Paired, folder chosen, Scan shows 0 missing");
    EXPECT_EQ(setupChecklist()[11].where, "ORVELO → Backup");
}

TEST(BackupSetupGuide, EveryTextCanBeSelected) {
    BackupSetupGuideView view;
    const QList<QLabel*> labels = view.findChildren<QLabel*>();
    // A loop over an empty list would pass without checking a thing, so a good number of labels is
    // required first.
    ASSERT_GT(labels.size(), 50);
    for (const QLabel* label : labels) {
        EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse)) << label->text().toStdString();
        // QLabel guesses the format by default; plain text shows characters such as < literally
        // and has to be set on each label.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    QStringList cards;
    for (const QLabel* title : view.findChildren<QLabel*>(QStringLiteral("helpSectionTitle"))) cards << title->text();
    // Comparing whole lists checks the titles, their number and their order at once.
    EXPECT_EQ(cards, (QStringList{"Step 1 — Connect the two machines (both machines)",
                                  "Step 2 — Share the show folder (Backup machine)",
                                  "Step 3 — Mount the share (Primary machine)",
                                  "Step 4 — Let ORVELO use the network (both machines)",
                                  "Step 5 — Pair, point, copy (in ORVELO)", "Checklist", "Troubleshooting"}));
    EXPECT_EQ(view.findChildren<QLabel*>(QStringLiteral("question")).size(), 6);
}

// Entry i of a list must describe the same widget in both measurements, which holds as long as
// rescaling does not rebuild or reorder the children.
struct Measures {
    QList<QMargins> cardPaddings;
    QList<int> whereWidths;
    QList<double> fontSizes;
};

// Widths are read from the current geometry, so the view has to be given its size before this is
// called. Fonts have to be set in points: a pixel-sized font reports -1 at both scales, and the
// comparison with -1.25 would fail.
Measures measure(BackupSetupGuideView& view) {
    Measures found;
    for (const QWidget* card : view.findChildren<QWidget*>(QStringLiteral("helpSection")))
        found.cardPaddings << card->layout()->contentsMargins();
    for (const QLabel* where : view.findChildren<QLabel*>(QStringLiteral("checklistWhere")))
        found.whereWidths << where->width();
    for (const QLabel* label : view.findChildren<QLabel*>()) found.fontSizes << label->font().pointSizeF();
    return found;
}

TEST(BackupSetupGuide, FontsFollowTheScaleWhilePaddingsStay) {
    BackupSetupGuideView view;
    view.resize(700, view.heightForWidth(700));
    const Measures at1 = measure(view);
    appFontScale(&view, UIFontScale::x1_25);
    // Lets events queued by the scale change be delivered before the second measurement.
    QApplication::processEvents();
    // The width stays at 700 so that only the scale differs, while the height is asked for again
    // because larger fonts wrap into more lines.
    view.resize(700, view.heightForWidth(700));
    const Measures at125 = measure(view);

    // Seven cards, one for each section title; the count also keeps the padding loop below from
    // passing on an empty list.
    EXPECT_EQ(at1.cardPaddings.size(), 7);
    EXPECT_EQ(at125.cardPaddings, at1.cardPaddings);
    for (const QMargins& padding : at1.cardPaddings) EXPECT_EQ(padding, QMargins(16, 16, 16, 16));
    EXPECT_EQ(at125.whereWidths, at1.whereWidths);
    for (int width : at1.whereWidths) EXPECT_EQ(width, 190);
    ASSERT_EQ(at125.fontSizes.size(), at1.fontSizes.size());
    // The ratio is checked label by label: one of 12 pt has to become 15 pt, with 0.01 allowed for
    // rounding.
    for (int i = 0; i < at1.fontSizes.size(); ++i) EXPECT_NEAR(at125.fontSizes[i], at1.fontSizes[i] * 1.25, 0.01);
}

TEST(BackupSetupGuide, TextsWrapInANarrowHost) {
    BackupSetupGuideView view;
    const int wide = view.heightForWidth(900);
    const int narrow = view.heightForWidth(420);
    // This also fails if the view does not compute a height from its width, since both calls would
    // then return -1.
    EXPECT_GT(narrow, wide);
    view.resize(420, narrow);
    for (const QLabel* label : view.findChildren<QLabel*>())
        if (label->objectName() != QLatin1String("mark") && label->objectName() != QLatin1String("checklistNumber")) {
            // Marks and row numbers are exempt from wrapping; any other label that does not wrap
            // is reported by its text.
            EXPECT_TRUE(label->wordWrap()) << label->text().toStdString();
        }
}

TEST(BackupSetupGuide, Pictures) {
    BackupSetupGuideView view;
    // Without the screenshot directory the call returns at once and the test merely builds the
    // view. With it, pictures are saved at a width of 720 but compared with nothing.
    test::screenshotAtBothScales(view, QStringLiteral("backup-setup-guide"), 720);
}

}  // namespace
}  // namespace orvelo
