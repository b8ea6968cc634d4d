// The "Countdown" settings page on its own settings store, with the countdown's real page
// server, DeckLink output and preview window: the form's sections, the look's controls and
// their rules (dimming, clamps, rounding, rows that match no stored text), the surfaces'
// lists, and the DeckLink rows that are absent while its switch is off. With
// ORVELO_SCREENSHOT_DIR set it saves countdown-panel-1.0.png and countdown-panel-1.25.png
// (see scripts/screenshot-settingsui).

#include "../PageTestActions.h"
#include "CountdownPageWorld.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/CountdownLookSection.h"
#include "settingsui/SettingIntegerField.h"
#include "settingsui/SettingsForm.h"
#include "settingsui/SettingsView.h"
#include "ui/GlobalFocusDismisser.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using test::entryTitles;
using test::pick;

// Drives the Countdown settings page with clicks, key presses and slider moves, and compares what
// it shows with the settings store behind it. A test writes the settings it depends on, calls
// open(), then finds widgets by object name or visible text and checks both directions: a widget's
// change reaches the setting, and a setting changed from outside reaches the widget. The lookup
// helpers search world.panel, so open() has to come before them. The interface scale test is the
// exception: it builds its own panel inside a SettingsView and searches that instead. The world is
// a member of the fixture, so each test starts with a new one.
class CountdownPage : public ::testing::Test {
protected:
    // Waits until the window is exposed, because the focus changes and typed keys of the tests
    // need a window that is really on screen. The wait is checked with EXPECT, as ASSERT cannot be
    // used in a function that returns a value.
    CountdownSettingsPanel& open() {
        CountdownSettingsPanel& panel = world.open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
        return panel;
    }
    // Searches at every depth below `in`, or below the whole panel when `in` is left out. The
    // failure message carries the object name, which is what tells a renamed widget from a wrong
    // value.
    template <typename Widget>
    Widget& child(const char* name, QWidget* in = nullptr) {
        Widget* found = (in ? in : world.panel.get())->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // Finds a widget by its exact caption, for controls looked up by what the operator reads. The
    // first match of the requested type wins, so a caption must be unique among the widgets of
    // that type.
    template <typename Widget>
    Widget& byText(const QString& text) {
        for (Widget* widget : world.panel->findChildren<Widget*>())
            if (widget->text() == text) return *widget;
        ADD_FAILURE() << text.toStdString();
        return *world.panel->findChild<Widget*>();
    }
    // Types into a field in the operator's place and commits it with Return.
    void type(QLineEdit& field, const QString& text) {
        field.setFocus();
        // Selecting everything makes the typed keys replace the old text; without it "5" typed
        // into a field holding 150 would be added to the old digits.
        field.selectAll();
        QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Return);
    }
    // Asks whether the widget would show if the panel did, so a hidden parent between the two
    // counts as hidden while the state of the panel's own window does not matter.
    bool shown(QWidget& widget) { return widget.isVisibleTo(world.panel.get()); }

    test::CountdownPageWorld world;
};

TEST_F(CountdownPage, FourSectionsInOrderWithTheirHeadersAndFooters) {
    open();
    // Direct children only, so a group box nested inside a section would not be counted as a
    // section of its own.
    const QList<QGroupBox*> sections = world.panel->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
    // A null footer marks a section that must end without one. The rows are in page order, since
    // the loop pairs them with the sections by index.
    const struct {
        const char* header;
        const char* footer;
    } expected[] = {
        {"Appearance",
         "Applies to every countdown surface below (and the web page). The classic recipe: white text, orange at 15 "
         "seconds, red at 5. Bookmark and clip-name lines appear on all surfaces when enabled."},
        {"Countdown surfaces",
         "The floating window stays above all other windows on this computer. \"Full screen on a display\" takes over "
         "a connected monitor (the program-output display is excluded). The DeckLink option feeds a spare connector "
         "on a multi-output card — pick a sub-device that isn't the program output."},
        {"Web countdown",
         "Anyone on the same network opens the address in any browser — phones, tablets, laptops — and sees the live "
         "countdown. No app needed on their side."},
        {"OSC countdown", nullptr},
    };
    // Stops the test on a wrong count, because the loop below indexes both lists up to 3.
    ASSERT_EQ(sections.size(), 4);
    for (int index = 0; index < 4; ++index) {
        QGroupBox& section = *sections[index];
        ASSERT_NE(sectionHeader(section), nullptr);
        EXPECT_EQ(sectionHeader(section)->text(), QString::fromUtf8(expected[index].header));
        // The footer is the section's last item; the last section has none.
        auto* last = qobject_cast<QLabel*>(section.layout()->itemAt(section.layout()->count() - 1)->widget());
        if (expected[index].footer) {
            ASSERT_NE(last, nullptr) << expected[index].header;
            EXPECT_EQ(last->text(), QString::fromUtf8(expected[index].footer));
            // The footer's colour is checked as a palette role, not as a fixed colour, so it holds
            // under whichever appearance is applied.
            EXPECT_EQ(last->foregroundRole(), QPalette::PlaceholderText);
        } else {
            // The cast gives null both for an item that is not a widget and for a widget that is
            // not a label, so either ending is accepted here.
            EXPECT_EQ(last, nullptr);
        }
    }
    // On appearance the application's click-elsewhere monitor is there to end text editing.
    EXPECT_NE(GlobalFocusDismisser::monitor(), nullptr);
}

TEST_F(CountdownPage, SwitchesDimTheirRowsWhichKeepTheirValuesAndTakeNoInput) {
    // The switches are set explicitly so that the rows begin enabled whatever the defaults are.
    // The sizes, colour and seconds are the values that must survive the dimming below.
    world.settings.countdownShowClipNames.set(true);
    world.settings.countdownShowBookmark.set(true);
    world.settings.countdownT1Enabled.set(true);
    world.settings.countdownT2Enabled.set(true);
    world.settings.countdownCurrentSize.set(33);
    world.settings.countdownNextColor.set(QStringLiteral("yellow"));
    world.settings.countdownT1Seconds.set(15);
    open();
    QWidget& current = child<QWidget>("currentClipRow");
    QWidget& next = child<QWidget>("nextClipRow");
    QWidget& bookmark = child<QWidget>("bookmarkRow");
    QWidget& threshold1 = child<QWidget>("threshold1Row");
    QWidget& threshold2 = child<QWidget>("threshold2Row");
    for (QWidget* row : {&current, &next, &bookmark, &threshold1, &threshold2}) EXPECT_TRUE(row->isEnabled());

    // One switch governs two rows, current and next clip, and must leave the bookmark row alone.
    byText<QCheckBox>(QStringLiteral("Show clip names (current and next)")).click();
    EXPECT_FALSE(world.settings.countdownShowClipNames.value());
    EXPECT_FALSE(current.isEnabled());
    EXPECT_FALSE(next.isEnabled());
    EXPECT_TRUE(bookmark.isEnabled());
    // A dimmed row takes no input.
    type(*current.findChild<SettingIntegerField*>(), QStringLiteral("44"));
    // The key events went to a disabled field, which Qt discards, so 33 stays although 44 was
    // typed and Return pressed. The next clip's colour likewise keeps both its stored text and its
    // shown row.
    EXPECT_EQ(world.settings.countdownCurrentSize.value(), 33);
    EXPECT_EQ(world.settings.countdownNextColor.value(), QStringLiteral("yellow"));
    EXPECT_EQ(next.findChild<QComboBox*>()->currentText(), QStringLiteral("Yellow"));

    byText<QCheckBox>(QStringLiteral("Show countdown to next bookmark (with its name)")).click();
    EXPECT_FALSE(bookmark.isEnabled());
    byText<QCheckBox>(QStringLiteral("Change digits color at")).click();
    EXPECT_FALSE(threshold1.isEnabled());
    // The two thresholds have separate switches: turning the first off leaves the second usable
    // until its own box is clicked.
    EXPECT_TRUE(threshold2.isEnabled());
    byText<QCheckBox>(QStringLiteral("And again at")).click();
    EXPECT_FALSE(threshold2.isEnabled());
    EXPECT_EQ(world.settings.countdownT1Seconds.value(), 15);

    // Switched on from elsewhere (a loaded project): the rows come back with their values.
    world.settings.countdownShowClipNames.set(true);
    EXPECT_TRUE(byText<QCheckBox>(QStringLiteral("Show clip names (current and next)")).isChecked());
    EXPECT_TRUE(current.isEnabled());
    // The field shows 33 again, the size set before the page was opened, so neither the dimming
    // nor the typing altered what comes back.
    EXPECT_EQ(current.findChild<SettingIntegerField*>()->text(), QStringLiteral("33"));
}

TEST_F(CountdownPage, SizeFieldsClampWhenCommittedAndThresholdsDoNot) {
    // The four switches are on because a dimmed row takes no input, and the cases below type into
    // rows under each of them.
    world.settings.countdownShowClipNames.set(true);
    world.settings.countdownShowBookmark.set(true);
    world.settings.countdownT1Enabled.set(true);
    world.settings.countdownT2Enabled.set(true);
    open();
    auto fieldIn = [&](const char* row) { return child<QWidget>(row).findChild<SettingIntegerField*>(); };
    // The digits size is held to 30 to 150, so 200 becomes 150 and 5 becomes 30, while the line
    // sizes are held to 8 to 50, so 3 becomes 8 and 70 becomes 50. Threshold seconds are stored as
    // typed, even -3. The cases run in order on one open page, and the last digits case leaves 120
    // behind for the check after the loop.
    const struct {
        const char* row;
        Setting<qint64>* setting;
        const char* typed;
        qint64 stored;
    } cases[] = {
        {"digitsSizeRow", &world.settings.countdownDigitsSize, "200", 150},
        {"digitsSizeRow", &world.settings.countdownDigitsSize, "5", 30},
        {"digitsSizeRow", &world.settings.countdownDigitsSize, "120", 120},
        {"currentClipRow", &world.settings.countdownCurrentSize, "3", 8},
        {"nextClipRow", &world.settings.countdownNextSize, "70", 50},
        {"bookmarkRow", &world.settings.countdownBookmarkSize, "-4", 8},
        {"threshold1Row", &world.settings.countdownT1Seconds, "0", 0},
        {"threshold2Row", &world.settings.countdownT2Seconds, "86400", 86400},
        {"threshold2Row", &world.settings.countdownT2Seconds, "-3", -3},
    };
    for (const auto& c : cases) {
        SettingIntegerField* field = fieldIn(c.row);
        ASSERT_NE(field, nullptr) << c.row;
        type(*field, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.setting->value(), c.stored) << c.row << " " << c.typed;
        // The field must show the stored number and not the typed one, so an operator who enters
        // 200 sees 150 at once.
        EXPECT_EQ(field->text(), QString::number(c.stored)) << c.row << " " << c.typed;
    }

    // Leaving the field commits as Return does, held in range the same way.
    SettingIntegerField* digits = fieldIn("digitsSizeRow");
    digits->setFocus();
    digits->selectAll();
    QTest::keyClicks(digits, QStringLiteral("999"));
    // Moving the focus to another field is what ends the editing. The setting held 120 until now,
    // so 150 shows both that the commit happened and that 999 was held in range.
    fieldIn("nextClipRow")->setFocus();
    EXPECT_EQ(world.settings.countdownDigitsSize.value(), 150);
}

TEST_F(CountdownPage, SlidersStoreTheNearestWholeSizeAndFollowTheSetting) {
    world.settings.countdownShowClipNames.set(true);
    open();
    auto& line = *child<QWidget>("currentClipRow").findChild<QSlider*>();
    auto& digits = *child<QWidget>("digitsSizeRow").findChild<QSlider*>();
    // The slider works in fractions of a size unit. The literal positions below rest on 100 steps
    // to the unit, so 2950 stands for 29.5; a change to the constant means changing them too.
    const int unit = CountdownLookSection::kSliderStepsPerUnit;
    EXPECT_EQ(line.minimum(), 8 * unit);
    EXPECT_EQ(line.maximum(), 50 * unit);
    EXPECT_EQ(digits.minimum(), 30 * unit);
    EXPECT_EQ(digits.maximum(), 150 * unit);

    // 29.5 rounds up to 30. Writing the setting must not move the handle on to 3000, or it would
    // jump away while the operator is still dragging it.
    line.setValue(2950);
    EXPECT_EQ(world.settings.countdownCurrentSize.value(), 30);
    EXPECT_EQ(line.value(), 2950) << "a position that rounds to the stored size stays where it is held";
    // One step lower is 29.49, which rounds down to 29, so the pair 2950 and 2949 pins the
    // rounding boundary.
    line.setValue(2949);
    EXPECT_EQ(world.settings.countdownCurrentSize.value(), 29);
    // 99.5 rounds up to 100, and the number field of the same row has to follow the slider through
    // the setting.
    digits.setValue(9950);
    EXPECT_EQ(world.settings.countdownDigitsSize.value(), 100);
    EXPECT_EQ(child<QWidget>("digitsSizeRow").findChild<SettingIntegerField*>()->text(), QStringLiteral("100"));

    world.settings.countdownDigitsSize.set(42);
    // In the other direction the slider takes the exact position of the stored size, here 42 times
    // the steps per unit.
    EXPECT_EQ(digits.value(), 42 * unit);
    // A size beyond the slider's scale (an older setting) rests the slider at its end and
    // is not rewritten.
    world.settings.countdownCurrentSize.set(80);
    EXPECT_EQ(line.value(), 50 * unit);
    // The slider stops at 50 although 80 is stored. Its own change of position must not be written
    // back, or merely showing the page would shrink the stored size.
    EXPECT_EQ(world.settings.countdownCurrentSize.value(), 80);
}

TEST_F(CountdownPage, PickersSelectTheStoredTextAndNoRowForAnUnknownOne) {
    world.settings.countdownShowClipNames.set(true);
    // The settings hold lower-case raw values while the picker shows capitalised titles. The first
    // threshold's colour is given a title instead of a raw value on purpose, to be the text that
    // matches no row.
    world.settings.countdownBaseColor.set(QStringLiteral("orange"));
    world.settings.countdownFormat.set(QStringLiteral("mmss"));
    world.settings.countdownT1Color.set(QStringLiteral("Orange"));
    open();
    QComboBox& digitsColor = child<QComboBox>("digitsColorPicker");
    QComboBox& format = child<QComboBox>("formatPicker");
    EXPECT_EQ(entryTitles(digitsColor), QStringList({"White", "Yellow", "Orange", "Red", "Green", "Blue", "Gray"}));
    EXPECT_EQ(digitsColor.currentText(), QStringLiteral("Orange"));
    EXPECT_EQ(entryTitles(format), QStringList({"HH:MM:SS", "MM:SS", "Seconds (SSS)"}));
    EXPECT_EQ(format.currentText(), QStringLiteral("MM:SS"));
    // Plain text compared exactly: "Orange" is no colour's raw value.
    EXPECT_EQ(child<QWidget>("threshold1Row").findChild<QComboBox*>()->currentIndex(), -1);
    // Showing no row must not replace the stored text, so an unrecognised value survives a visit
    // to the page.
    EXPECT_EQ(world.settings.countdownT1Color.value(), QStringLiteral("Orange"));

    // Picking goes the other way: the title Red is stored as the raw value "red", and the same
    // mapping is checked for the format and for the next clip's colour.
    pick(digitsColor, QStringLiteral("Red"));
    EXPECT_EQ(world.settings.countdownBaseColor.value(), QStringLiteral("red"));
    pick(format, QStringLiteral("Seconds (SSS)"));
    EXPECT_EQ(world.settings.countdownFormat.value(), QStringLiteral("seconds"));
    pick(*child<QWidget>("nextClipRow").findChild<QComboBox*>(), QStringLiteral("Gray"));
    EXPECT_EQ(world.settings.countdownNextColor.value(), QStringLiteral("gray"));

    // An unknown text arriving while the page is open clears the selection as it does on opening.
    // A known one set afterwards selects its row again.
    world.settings.countdownFormat.set(QStringLiteral("frames"));
    EXPECT_EQ(format.currentIndex(), -1);
    world.settings.countdownBaseColor.set(QStringLiteral("blue"));
    EXPECT_EQ(digitsColor.currentText(), QStringLiteral("Blue"));
}

TEST_F(CountdownPage, TheDisplayPickerLeavesOutTheProgrammeScreenAndFollowsTheScreens) {
    // The second and third fields are the screen's name and its numeric id. Id 22 is the one the
    // selected output "display:22" refers to, so HDMI-1 is the programme screen and must be
    // missing from the list.
    world.screens.screens = {{QStringLiteral("eDP-1"), 11, {}, {}}, {QStringLiteral("HDMI-1"), 22, {}, {}}};
    world.settings.selectedOutputStableID.set(QStringLiteral("display:22"));
    world.settings.countdownDisplayEnabled.set(false);
    // Zero is the stored value behind the "Not selected" row.
    world.settings.countdownDisplayID.set(0);
    open();
    QComboBox& display = child<QComboBox>("displayPicker");
    EXPECT_EQ(entryTitles(display), QStringList({"Not selected", "eDP-1"}));
    EXPECT_EQ(display.currentText(), QStringLiteral("Not selected"));
    EXPECT_TRUE(display.isEnabled()) << "chosen before full screen is switched on";

    // Picking by title stores the screen's id, 11 for eDP-1, and not its position in the list.
    pick(display, QStringLiteral("eDP-1"));
    EXPECT_EQ(world.settings.countdownDisplayID.value(), 11);
    byText<QCheckBox>(QStringLiteral("Full screen on a display")).click();
    EXPECT_TRUE(world.settings.countdownDisplayEnabled.value());

    // A screen plugged in shows at the next redraw, which any settings change causes.
    world.screens.screens.append({QStringLiteral("DP-3"), 33, {}, {}});
    world.settings.countdownFloatingEnabled.set(true);
    // The new screen is added without disturbing the choice: the list is refilled, yet eDP-1 stays
    // selected because the selection follows the stored id.
    EXPECT_EQ(entryTitles(display), QStringList({"Not selected", "eDP-1", "DP-3"}));
    EXPECT_EQ(display.currentText(), QStringLiteral("eDP-1"));
    // The programme moved onto another screen: that one leaves the list.
    world.settings.selectedOutputStableID.set(QStringLiteral("display:33"));
    // Now 33 is the programme screen, so DP-3 goes, and HDMI-1 returns since nothing excludes it
    // any longer.
    EXPECT_EQ(entryTitles(display), QStringList({"Not selected", "eDP-1", "HDMI-1"}));
    // A stored screen that is not connected selects no row; the page leaves the setting alone.
    world.settings.countdownDisplayID.set(99);
    EXPECT_EQ(display.currentIndex(), -1);
    EXPECT_EQ(world.settings.countdownDisplayID.value(), 99);
}

TEST_F(CountdownPage, TheDeckLinkRowsAreAbsentWhileItsSwitchIsOff) {
    // Counts how often the page asks for the output list, so the test can tell that the list was
    // not read, which the widgets alone would not show.
    int reads = 0;
    world.outputs = [&reads] {
        ++reads;
        return QList<OutputTarget>{
            {QStringLiteral("Kona 5"), OutputTargetVendor::aja, 0, QStringLiteral("aja:Kona 5:0")},
            {QStringLiteral("DeckLink Duo (1)"), OutputTargetVendor::blackmagic, 0, QStringLiteral("bmd:1001")},
            {QStringLiteral("DeckLink Duo (2)"), OutputTargetVendor::blackmagic, 1, QStringLiteral("bmd:2002")}};
    };
    // The programme goes out through the first Duo connector. Of the three outputs the AJA one
    // falls out by its vendor and this one as the programme output, which leaves DeckLink Duo (2).
    world.settings.selectedOutputStableID.set(QStringLiteral("bmd:1001"));
    world.settings.countdownBMDEnabled.set(false);
    world.settings.countdownBMDUse5994.set(false);
    open();
    QWidget& rowsOfDeckLink = child<QWidget>("deckLinkRows");
    EXPECT_FALSE(shown(rowsOfDeckLink));
    // An unrelated setting is changed to make the page redraw with the DeckLink switch off; even
    // then the outputs must not be read.
    world.settings.countdownFloatingEnabled.set(true);
    EXPECT_EQ(reads, 0) << "the outputs are not listed while the DeckLink switch is off";

    byText<QCheckBox>(QStringLiteral("DeckLink connector")).click();
    EXPECT_TRUE(world.settings.countdownBMDEnabled.value());
    EXPECT_TRUE(shown(rowsOfDeckLink));
    // Any number of reads will do once the switch is on, as the page may read the list again at
    // each redraw.
    EXPECT_GT(reads, 0);
    QComboBox& device = child<QComboBox>("deckLinkPicker");
    EXPECT_EQ(entryTitles(device), QStringList({"None", "DeckLink Duo (2)"}));
    EXPECT_EQ(device.currentText(), QStringLiteral("None"));
    pick(device, QStringLiteral("DeckLink Duo (2)"));
    // The setting keeps the part of the stable id after the "bmd:" prefix, so "bmd:2002" is stored
    // as "2002".
    EXPECT_EQ(world.settings.countdownBMDSubDevice.value(), QStringLiteral("2002"));
    EXPECT_TRUE(byText<QPushButton>(QStringLiteral("1080p29.97")).isChecked());
    QTest::mouseClick(&byText<QPushButton>(QStringLiteral("1080p59.94")), Qt::LeftButton);
    EXPECT_TRUE(world.settings.countdownBMDUse5994.value());
    // Set from outside, the frame rate must move the checked button back, not just change the
    // stored value.
    world.settings.countdownBMDUse5994.set(false);
    EXPECT_TRUE(byText<QPushButton>(QStringLiteral("1080p29.97")).isChecked());
    EXPECT_FALSE(shown(child<QLabel>("deckLinkError"))) << "no failure, no text";

    byText<QCheckBox>(QStringLiteral("DeckLink connector")).click();
    EXPECT_FALSE(shown(rowsOfDeckLink));
    // Hiding the rows keeps the chosen connector, so it is still there when the switch is turned
    // on again.
    EXPECT_EQ(world.settings.countdownBMDSubDevice.value(), QStringLiteral("2002"));
}

TEST_F(CountdownPage, ShowPreviewOpensThePreviewWindowAndBringsItForward) {
    open();
    // The preview window is created on the first request and does not exist merely because the
    // page is open.
    EXPECT_EQ(world.preview.window(), nullptr);
    QTest::mouseClick(&byText<QPushButton>(QStringLiteral("Show Preview…")), Qt::LeftButton);
    QWidget* window = world.preview.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Countdown Preview"));
    QTest::mouseClick(&byText<QPushButton>(QStringLiteral("Show Preview…")), Qt::LeftButton);
    // Comparing the pointer is what shows that the second click reused the window; a second window
    // would have the same title.
    EXPECT_EQ(world.preview.window(), window) << "the open window is brought forward, not made again";
}

// The page as the Settings window shows it, in the application's look, at both interface
// scales.
TEST_F(CountdownPage, FollowsTheInterfaceScale) {
    applyDarkAppearance(*qApp);
    world.screens.screens = {{QStringLiteral("eDP-1"), 11, {}, {}}, {QStringLiteral("HDMI-1"), 22, {}, {}}};
    world.outputs = [] {
        return QList<OutputTarget>{
            {QStringLiteral("DeckLink Duo (2)"), OutputTargetVendor::blackmagic, 1, QStringLiteral("bmd:2002")}};
    };
    world.settings.countdownShowClipNames.set(true);
    world.settings.countdownBMDEnabled.set(true);
    world.settings.countdownBMDSubDevice.set(QStringLiteral("2002"));
    world.settings.countdownDisplayID.set(22);
    world.settings.countdownT1Enabled.set(true);
    world.settings.countdownT1Seconds.set(15);
    world.settings.countdownT1Color.set(QStringLiteral("orange"));
    world.settings.countdownT2Seconds.set(5);
    world.settings.countdownT2Color.set(QStringLiteral("red"));
    SettingsNavigation navigation;
    SettingsPanels panels;
    // The panel is built by this factory with the pane as its parent, instead of by open().
    // world.panel is not used here, so the fixture's lookup helpers do not apply and the widgets
    // are found through the view.
    panels.add(SettingsTab::countdown, [this](QWidget* pane) {
        return new CountdownSettingsPanel({world.settings,
                                           world.screens,
                                           world.outputs,
                                           world.web,
                                           world.deckLink,
                                           [this] { world.preview.show(); },
                                           {}},
                                          pane);
    });
    SettingsView view(navigation, world.settings, panels);
    view.resize(1000, 1400);
    view.select(SettingsTab::countdown);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* panel = view.findChild<CountdownSettingsPanel*>();
    ASSERT_NE(panel, nullptr);
    QLabel* header = sectionHeader(*panel->findChild<QGroupBox*>());
    const double headerSize = designPointSize(header->font());
    QSlider* slider = panel->findChild<QWidget*>(QStringLiteral("digitsSizeRow"))->findChild<QSlider*>();
    // Runs the event loop for a moment so that pending layout and paint work is done before the
    // picture is taken and positions are read.
    QTest::qWait(50);
    const QByteArray folder = qgetenv("ORVELO_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        panel->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/countdown-panel-1.0.png"));

    // Reads the x position of the slider within each of the three line rows. It is a function
    // because the positions have to be read again after the scale changes.
    auto sliderStarts = [panel] {
        QList<int> starts;
        for (const char* row : {"currentClipRow", "nextClipRow", "bookmarkRow"})
            starts.append(panel->findChild<QWidget*>(QString::fromLatin1(row))->findChild<QSlider*>()->x());
        return starts;
    };
    // The expected list is the first position repeated three times, so the check passes when all
    // three are equal, whatever that position is.
    EXPECT_EQ(sliderStarts(), QList<int>(3, sliderStarts().front())) << "the line rows' sliders line up";

    world.settings.uiFontScale.set(UIFontScale::x1_25);
    // The header was measured before the change, so this compares the two scales directly: a 10
    // point header would have to become 12.5.
    EXPECT_DOUBLE_EQ(designPointSize(header->font()), headerSize * 1.25);
    EXPECT_GT(slider->width(), 0);
    QTest::qWait(50);
    EXPECT_EQ(sliderStarts(), QList<int>(3, sliderStarts().front())) << "and still at the larger text size";
    test::CountdownPageWorld::savePicture(*panel, QStringLiteral("countdown-panel-1.25"));
}

}  // namespace
}  // namespace orvelo
