// An integer settings field as the operator uses it: typing, then Return or leaving the
// field, stores the number held in the field's range; what is not a number changes nothing.

#include "settings/AppSettings.h"
#include "settingsui/SettingIntegerField.h"

#include "../settings/SettingsTestStore.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

// Drives a field limited to 30 to 150 and a field without limits, side by side in one window and
// each bound to its own setting. A test types through simulated key presses, commits with Return
// or by moving the focus to the other field, then compares the stored setting with the text shown.
// Commits and refreshes depend on which field has the focus, so the window has to be active before
// a test types.
class IntegerField : public ::testing::Test {
protected:
    IntegerField() {
        auto* column = new QVBoxLayout(&window);
        field = new SettingIntegerField(settings.countdownDigitsSize, SettingIntegerField::Range{30, 150}, 44, &window);
        free = new SettingIntegerField(settings.countdownT1Seconds, std::nullopt, 44, &window);
        column->addWidget(field);
        column->addWidget(free);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The default locale belongs to the whole process, so it is put back here for the tests that
    // run later.
    ~IntegerField() override { QLocale::setDefault(savedLocale); }

    // Leaves the text uncommitted. Delete clears the selection first because an empty text sends
    // no keys and would otherwise leave the old number standing.
    void type(QLineEdit& edit, const QString& text) {
        edit.setFocus();
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClicks(&edit, text);
    }

    const QLocale savedLocale;
    // Declared before the settings built on it and before the window, so the fields are destroyed
    // first and the store last.
    test::SettingsTestStore store;
    AppSettings settings{store.store()};
    QWidget window;
    SettingIntegerField* field = nullptr;
    SettingIntegerField* free = nullptr;
};

TEST_F(IntegerField, ACommitStoresTheNumberHeldInRangeAndShowsIt) {
    enum class Commit { returnKey, leaving };
    // 200 is held to 150, and 5 and -7 to 30. The twenty-digit number does not fit 64 bits and
    // counts as no number, so it is dropped and not held to 150.
    const struct {
        const char* typed;
        qint64 stored;
    } cases[] = {{"200", 150}, {"5", 30},    {" 64 ", 64},
                 {"+90", 90},  {"-7", 30},   {"abc", 100},
                 {"", 100},    {"12a", 100}, {"99999999999999999999", 100}};
    for (const Commit commit : {Commit::returnKey, Commit::leaving}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "commit " << int(commit) << " typed '" << c.typed << "'");
            // No accepted entry in the table gives 100, so finding 100 afterwards means the typing
            // was dropped.
            settings.countdownDigitsSize.set(100);
            type(*field, QString::fromUtf8(c.typed));
            if (commit == Commit::returnKey)
                QTest::keyClick(field, Qt::Key_Return);
            else
                free->setFocus();
            EXPECT_EQ(settings.countdownDigitsSize.value(), c.stored);
            // The text is rewritten too: "+90" becomes "90" and "abc" goes back to "100".
            EXPECT_EQ(field->text(), QString::number(c.stored));
        }
    }
}

TEST_F(IntegerField, AFieldWithoutRangeStoresAnyNumber) {
    type(*free, QStringLiteral("0"));
    QTest::keyClick(free, Qt::Key_Return);
    EXPECT_EQ(settings.countdownT1Seconds.value(), 0);
    type(*free, QStringLiteral("-3600"));
    QTest::keyClick(free, Qt::Key_Return);
    EXPECT_EQ(settings.countdownT1Seconds.value(), -3600);
}

TEST_F(IntegerField, TypingIsKeptWhileAChangeFromElsewhereArrives) {
    type(*field, QStringLiteral("77"));
    settings.countdownDigitsSize.set(120);
    EXPECT_EQ(field->text(), QStringLiteral("77")) << "the operator's typing is not overwritten";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(settings.countdownDigitsSize.value(), 77) << "the committed value wins";

    free->setFocus();
    settings.countdownDigitsSize.set(120);
    EXPECT_EQ(field->text(), QStringLiteral("120")) << "an unfocused field follows the setting";
}

TEST_F(IntegerField, NumbersFollowTheLocaleWithoutGrouping) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    settings.countdownT1Seconds.set(12345);
    EXPECT_EQ(free->text(), QStringLiteral("12345"));
    // German groups thousands with a point, so this could pass for 2000; the field refuses it and
    // 12345 stays.
    type(*free, QStringLiteral("2.000"));
    QTest::keyClick(free, Qt::Key_Return);
    EXPECT_EQ(settings.countdownT1Seconds.value(), 12345) << "a grouped number is not read as a thousand";
}

}  // namespace
}  // namespace orvelo
