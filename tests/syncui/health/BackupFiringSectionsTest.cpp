// The firing sections over real settings: the external-display section by the output kind
// as it is on each redraw, the firing lead greyed with firing off, and both number fields
// held in range whether committed by Return or by leaving them, in the operator's locale.

#include "HealthWorld.h"

#include "settingsui/SettingDecimalField.h"
#include "syncui/BackupFiringSections.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QTest>

namespace orvelo {
namespace {

using test::HealthWorld;

// Lists the headers of the sections that are on, in child order. isVisibleTo(&view) asks whether a
// section is hidden inside the view, whatever the state of the window itself. A visible section
// must hold a label named "sectionHeader".
QStringList shownHeaders(const QWidget& view) {
    QStringList headers;
    // Direct children only, so a group box nested inside a section does not count as a section of
    // its own.
    for (const QGroupBox* section : view.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        if (section->isVisibleTo(&view)) headers << section->findChild<QLabel*>("sectionHeader")->text();
    return headers;
}

TEST(BackupFiringSections, TheExternalDisplaySectionFollowsTheOutputKindOnEachRedraw) {
    HealthWorld world(SyncRole::primary);
    QString kind = QStringLiteral("aja");
    // The provider reads `kind` by reference, so assigning to it later changes the answer without
    // telling the engine or the page.
    world.engine.providers().setOutputKind([&kind] { return kind; });
    const auto& view = world.show<BackupFiringSections>();
    const QString transport = QStringLiteral("Synchronized transport (External Display)");
    EXPECT_EQ(shownHeaders(view), QStringList{"Safety"});
    const struct {
        const char* kind;
        QStringList headers;
    } cases[] = {
        {"display", {transport, "Safety"}}, {"bmd", {"Safety"}}, {"none", {transport, "Safety"}},
        {"", {transport, "Safety"}},        {"aja", {"Safety"}},
    };
    // From "aja" the rows go shown, hidden, shown, shown, hidden, so the section has to come back
    // as well as go.
    for (const auto& c : cases) {
        kind = QString::fromUtf8(c.kind);
        // Not published: seen with the next change of what the page shows.
        world.engine.setPeerBuild(world.engine.peerBuild() + 1);
        // Read straight after the peer build changed, with no wait: the redraw has to happen
        // within that call.
        EXPECT_EQ(shownHeaders(view), c.headers) << c.kind;
    }
}

TEST(BackupFiringSections, TheFiringLeadIsGreyedWithFiringOffAndKeepsItsValue) {
    HealthWorld world(SyncRole::backup);
    world.engine.providers().setOutputKind([] { return QStringLiteral("display"); });
    world.settings.syncLeadMs.set(120);
    world.show<BackupFiringSections>();
    auto* lead = world.find<SettingDecimalField>("syncLeadMs");
    auto* firing = world.find<QCheckBox>("syncFiringEnabled");
    ASSERT_TRUE(lead && firing);
    EXPECT_TRUE(lead->isEnabled());
    // Pressed half a height in from the left edge, on the tick box itself: a box 20 high is
    // pressed at (10, 10). The middle of a wide check box may be empty space that takes no click.
    QTest::mouseClick(firing, Qt::LeftButton, {}, QPoint(firing->height() / 2, firing->height() / 2));
    EXPECT_FALSE(world.settings.syncFiringEnabled.value());
    EXPECT_FALSE(lead->isEnabled());
    EXPECT_EQ(lead->text(), "120");
    world.screenshot(QStringLiteral("backup-firing-off"));
    // Switched on through the setting, not the check box, so the field has to follow the stored
    // value.
    world.settings.syncFiringEnabled.set(true);
    EXPECT_TRUE(lead->isEnabled());
    EXPECT_EQ(world.settings.syncLeadMs.value(), 120);
}

// One typed text and the value the setting must hold afterwards; where the text is no number, that
// is the value from before.
struct Commit {
    const char* typed;
    double stored;
};

// Types into the field over a stored `before` and commits by Return, then the same by moving
// the focus on.
void expectCommits(HealthWorld& world, const char* field, Setting<double>& setting, double before,
                   std::initializer_list<Commit> cases) {
    auto* edit = world.find<SettingDecimalField>(field);
    // Never pressed: it only takes the focus away from the field.
    auto* other = world.find<QCheckBox>("syncHoldToConfirm");
    ASSERT_TRUE(edit && other);
    for (const bool byReturn : {true, false}) {
        for (const Commit& c : cases) {
            // Put back for each row, so a refused text shows up: "abc" must leave 200, not what
            // the row before stored.
            setting.set(before);
            edit->setFocus();
            edit->selectAll();
            // Replaces the selected text. An empty `typed` sends no key, so the old digits stay
            // and are committed again.
            QTest::keyClicks(edit, QString::fromUtf8(c.typed));
            if (byReturn)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                other->setFocus();
            EXPECT_EQ(setting.value(), c.stored) << field << " " << c.typed << (byReturn ? " Return" : " left");
            // The default locale, as the operator's. Thousands are not grouped, so 1000 would read
            // "1000".
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            EXPECT_EQ(edit->text(), locale.toString(c.stored)) << "shows what is stored";
            // After Return the field still has the focus; leaving it makes the next row a fresh
            // entry.
            other->setFocus();
        }
    }
}

TEST(BackupFiringSections, TheLeadAndTheDelayAreHeldInRangeOnEveryCommit) {
    HealthWorld world(SyncRole::primary);
    world.engine.providers().setOutputKind([] { return QStringLiteral("none"); });
    QWidget& view = world.show<BackupFiringSections>();
    view.activateWindow();
    // Focus only moves for real in an active window; without this, leaving the field would commit
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // The lead is held to 50..500: 1000 becomes 500, and 10 and -70 become 50.
    expectCommits(world, "syncLeadMs", world.settings.syncLeadMs, 200,
                  {{"1000", 500}, {"10", 50}, {"120", 120}, {"abc", 200}, {"", 200}, {"-70", 50}, {"+80", 80}});
    // The delay is held to 0..30 and keeps fractions. "12a" is refused whole, not read as 12, and
    // "inf" keeps 7, not the upper end. "-0" has to read "0".
    expectCommits(world, "syncBackupDelaySec", world.settings.syncBackupDelaySec, 7,
                  {{"-5", 0}, {"45", 30}, {"2.5", 2.5}, {"12a", 7}, {"-0", 0}, {"inf", 7}});
}

TEST(BackupFiringSections, TheDelayIsShownAndReadInTheLocalesNumberFormat) {
    const QLocale before;
    // Set before the world is built, so the field is created under it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        HealthWorld world(SyncRole::backup);
        world.settings.syncBackupDelaySec.set(1.25);
        QWidget& view = world.show<BackupFiringSections>();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        auto* delay = world.find<SettingDecimalField>("syncBackupDelaySec");
        EXPECT_EQ(delay->text(), "1,25");
        delay->setFocus();
        delay->selectAll();
        QTest::keyClicks(delay, "2,5");
        QTest::keyClick(delay, Qt::Key_Return);
        EXPECT_EQ(world.settings.syncBackupDelaySec.value(), 2.5);
        EXPECT_EQ(delay->text(), "2,5");
        world.screenshot(QStringLiteral("backup-firing-german"));
    }
    // The default locale belongs to the whole process and would change the texts of later tests.
    // The block above has already destroyed the view.
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace orvelo
