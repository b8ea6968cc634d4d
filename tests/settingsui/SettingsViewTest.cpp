// The Settings window on its own settings store: the sidebar and its rows, the panels made
// from their makers on each choice of a tab, the requests other windows leave in the
// navigation object, the sizes, and the keyboard focus at opening. With
// ORVELO_SCREENSHOT_DIR set it saves settings-window-1.0.png and settings-window-1.25.png.

#include "../settings/SettingsTestStore.h"
#include "Screenshots.h"
#include "settings/AppSettings.h"
#include "settingsui/SettingsSidebarRow.h"
#include "settingsui/SettingsView.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"
#include "ui/symbols/SymbolPainter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace orvelo {
namespace {

// A panel whose first control is a text field that asks for the focus as it is made, the
// worst case for a window that must open with no field focused.
class FieldPanel final : public QWidget {
public:
    explicit FieldPanel(QWidget* parent) : QWidget(parent), field(new QLineEdit(this)) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field);
        // The panel is not yet shown, so Qt keeps this as the focus to give once the window
        // appears.
        field->setFocus();
    }
    QLineEdit* field;
};

// Holds the window with the settings, the navigation object and the count of panels made that it
// works on. The window is not built by the constructor, so a test can leave a request or set the
// scale first; the helpers that look into the window need it to exist.
class SettingsWindow : public ::testing::Test {
protected:
    SettingsWindow() { applyDarkAppearance(*qApp); }  // the look the application starts with

    // Panels for General, Timecode and Help; the other tabs have no maker.
    SettingsPanels panels() {
        SettingsPanels panels;
        for (const SettingsTab tab : {SettingsTab::general, SettingsTab::timecode, SettingsTab::help}) {
            // The maker runs later, at each choice of its tab, so it copies the tab but reaches
            // the count through the fixture, which must outlive the window. The parent passed in
            // owns the new panel.
            panels.add(tab, [this, tab](QWidget* parent) {
                ++made[tab];
                return new FieldPanel(parent);
            });
        }
        return panels;
    }

    SettingsView& open() {
        view = std::make_unique<SettingsView>(navigation, settings, panels());
        view->show();
        // Waits until the window is really on screen, so that clicks and layout sizes can be
        // relied on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    QList<SettingsSidebarRow*> rows() const { return view->findChildren<SettingsSidebarRow*>(); }
    // Gives null when no row stands for the tab.
    SettingsSidebarRow* row(SettingsTab tab) const {
        for (SettingsSidebarRow* row : rows())
            if (row->tab() == tab) return row;
        return nullptr;
    }
    // Takes the first label that is not hidden within the window and is not a direct child of the
    // panel; without a panel no label is ruled out that way. The text is empty when none is found.
    QString pageTitle() const {
        for (QLabel* label : view->findChildren<QLabel*>())
            if (label->isVisibleTo(view.get()) && label->parentWidget() != view->page()) return label->text();
        return {};
    }

    test::SettingsTestStore store;
    AppSettings settings{store.store()};
    SettingsNavigation navigation;
    std::map<SettingsTab, int> made;
    // Declared last so that it is destroyed first, while the settings, navigation and counts it
    // uses still exist.
    std::unique_ptr<SettingsView> view;
};

TEST_F(SettingsWindow, OpensOnGeneralWithTheNineTabsInOrder) {
    open();
    QStringList titles;
    for (SettingsSidebarRow* row : rows()) {
        titles << row->text();
        // Each tab's symbol name must be one the symbol painter knows.
        EXPECT_TRUE(hasSymbol(symbolName(row->tab()))) << row->text().toStdString();
        EXPECT_EQ(row->isChecked(), row->tab() == SettingsTab::general) << row->text().toStdString();
    }
    EXPECT_EQ(titles,
              (QStringList{"General", "Output", "Audio", "Timecode", "Countdown", "Backup", "Device", "API", "Help"}));
    EXPECT_EQ(view->selection(), SettingsTab::general);
    EXPECT_EQ(pageTitle(), QStringLiteral("General"));
    EXPECT_NE(dynamic_cast<FieldPanel*>(view->page()), nullptr);
}

// A panel is made when its tab is chosen, after the window took its scale: its text is
// sized by the scale all the same, and follows a later change.
TEST_F(SettingsWindow, APanelMadeAfterTheScaleWasSetFollowsIt) {
    settings.uiFontScale.set(UIFontScale::x1_25);
    open();
    // General's panel was made at opening; this one is made only now, with the scale already at
    // 1.25.
    view->select(SettingsTab::timecode);
    auto* panel = dynamic_cast<FieldPanel*>(view->page());
    ASSERT_NE(panel, nullptr);
    EXPECT_DOUBLE_EQ(panel->field->font().pointSizeF(), view->font().pointSizeF());
    const double large = panel->field->font().pointSizeF();
    settings.uiFontScale.set(UIFontScale::x1);
    // Dividing the enlarged size by 1.25 gives the size at scale 1, so the test needs no fixed
    // point size.
    EXPECT_DOUBLE_EQ(panel->field->font().pointSizeF(), large / 1.25);
}

TEST_F(SettingsWindow, CtrlWClosesIt) {
    open();
    view->activateWindow();
    // The shortcut is only delivered to an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(view.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(SettingsWindow, AClickAnywhereOnARowSelectsItsTab) {
    open();
    SettingsSidebarRow* audio = row(SettingsTab::audio);
    ASSERT_NE(audio, nullptr);
    // 174 pixels: the sidebar's 190 less a margin of 8 on either side.
    EXPECT_EQ(audio->width(), 190 - 2 * 8) << "the row spans the sidebar";
    const struct {
        const char* where;
        QPoint point;
    } cases[] = {
        {"on the symbol", {12, audio->height() / 2}},
        {"on the title", {50, audio->height() / 2}},
        {"in the blank space right of the title", {audio->width() - 3, audio->height() / 2}},
        {"at the top edge", {audio->width() / 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Goes back to General so that each click has a selection to change.
        view->select(SettingsTab::general);
        QTest::mouseClick(audio, Qt::LeftButton, {}, c.point);
        EXPECT_EQ(view->selection(), SettingsTab::audio);
        EXPECT_TRUE(audio->isChecked());
        EXPECT_FALSE(row(SettingsTab::general)->isChecked());
        EXPECT_EQ(pageTitle(), QStringLiteral("Audio"));
    }
    // A plain checkable button would switch off at a second click; the row must stay on.
    QTest::mouseClick(audio, Qt::LeftButton, {}, QPoint(audio->width() - 3, audio->height() / 2));
    EXPECT_TRUE(audio->isChecked()) << "clicking the selected row keeps it selected";
}

TEST_F(SettingsWindow, APanelIsMadeAfreshEachTimeItsTabIsChosen) {
    open();
    // A QPointer turns null when its object is deleted, which lets the test see the release
    // without touching a dead panel.
    QPointer<QWidget> first = view->page();
    EXPECT_EQ(made[SettingsTab::general], 1);
    static_cast<FieldPanel*>(view->page())->field->setText(QStringLiteral("typed"));

    QTest::mouseClick(row(SettingsTab::ajaOutput), Qt::LeftButton);
    EXPECT_EQ(view->page(), nullptr) << "a tab without a maker shows only its title";
    EXPECT_EQ(pageTitle(), QStringLiteral("Output"));
    QTest::mouseClick(row(SettingsTab::general), Qt::LeftButton);
    EXPECT_EQ(made[SettingsTab::general], 2);
    ASSERT_NE(view->page(), nullptr);
    EXPECT_TRUE(static_cast<FieldPanel*>(view->page())->field->text().isEmpty()) << "its view state starts afresh";
    // Waits with the event loop running, so the old panel may be deleted after the click has
    // returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); })) << "the old panel is released";

    QPointer<QWidget> current = view->page();
    QTest::mouseClick(row(SettingsTab::general), Qt::LeftButton);
    EXPECT_EQ(made[SettingsTab::general], 2) << "choosing the tab already shown keeps its panel";
    EXPECT_EQ(view->page(), current.data());
}

TEST_F(SettingsWindow, TakesATabRequestedBeforeItExistsWhenShown) {
    navigation.setRequestedHelpSubTab(HelpSubTab::guide);
    navigation.setRequestedTab(SettingsTab::device);
    view = std::make_unique<SettingsView>(navigation, settings, panels());
    // Building the window leaves the request in place; showing it takes the request and clears it.
    EXPECT_EQ(navigation.requestedTab(), SettingsTab::device) << "waits until the window is shown";
    view->show();
    EXPECT_EQ(view->selection(), SettingsTab::device);
    EXPECT_EQ(navigation.requestedTab(), std::nullopt);
    EXPECT_EQ(navigation.requestedHelpSubTab(), HelpSubTab::guide) << "a sub-tab of another tab is left alone";
}

TEST_F(SettingsWindow, TakesEachRequestWhileOpenTheSameTabTwiceIncluded) {
    open();
    navigation.setRequestedTab(SettingsTab::device);
    EXPECT_EQ(view->selection(), SettingsTab::device);
    EXPECT_EQ(navigation.requestedTab(), std::nullopt);

    // Moves the selection away so that the second request for Device has something to change. The
    // first was cleared when taken, so the repeat is a new request and not the value already held.
    QTest::mouseClick(row(SettingsTab::audio), Qt::LeftButton);
    navigation.setRequestedTab(SettingsTab::device);
    EXPECT_EQ(view->selection(), SettingsTab::device);
    EXPECT_TRUE(row(SettingsTab::device)->isChecked());
    EXPECT_EQ(navigation.requestedTab(), std::nullopt);
}

TEST_F(SettingsWindow, ARequestMadeWhileClosedWaitsForTheWindow) {
    open();
    // Closing hides the window but keeps the object and its selection, so the same window takes
    // the request when shown again.
    view->close();
    navigation.setRequestedTab(SettingsTab::backup);
    EXPECT_EQ(view->selection(), SettingsTab::general);
    EXPECT_EQ(navigation.requestedTab(), SettingsTab::backup);
    view->show();
    EXPECT_EQ(view->selection(), SettingsTab::backup);
    EXPECT_EQ(navigation.requestedTab(), std::nullopt);
}

// A tab with a panel leaves its finer request to the panel.
TEST_F(SettingsWindow, FinerRequestsGoToTheTabsPanel) {
    open();
    navigation.setRequestedTimecodeSection(TimecodeSection::xlrLTC);
    navigation.setRequestedTab(SettingsTab::timecode);
    EXPECT_EQ(view->selection(), SettingsTab::timecode);
    EXPECT_EQ(navigation.requestedTimecodeSection(), TimecodeSection::xlrLTC) << "left for the Timecode panel";

    navigation.setRequestedHelpSubTab(HelpSubTab::backupSetup);
    navigation.setRequestedTab(SettingsTab::help);
    EXPECT_EQ(view->selection(), SettingsTab::help);
    EXPECT_EQ(navigation.requestedHelpSubTab(), HelpSubTab::backupSetup) << "left for the Help panel";
}

TEST_F(SettingsWindow, HasItsIdealSizeAndCannotBeMadeSmallerThanItsMinimum) {
    open();
    EXPECT_EQ(view->size(), QSize(820, 620));
    EXPECT_EQ(view->minimumSize(), QSize(760, 540));
    // Both sides are below the minimum, so Qt holds each of them: 500 to 760 and 300 to 540.
    view->resize(500, 300);
    EXPECT_EQ(view->size(), QSize(760, 540));
}

TEST_F(SettingsWindow, OpensWithNoFieldFocused) {
    open();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::qWait(100);  // past the window's own clearing of the first focus
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    // The window also remembers a focus of its own, which would come back at the next activation,
    // so that must not be a field either.
    EXPECT_EQ(qobject_cast<QLineEdit*>(view->focusWidget()), nullptr);

    // The operator's own click on a field still focuses it.
    QLineEdit* field = static_cast<FieldPanel*>(view->page())->field;
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(SettingsWindow, FollowsTheInterfaceScale) {
    open();
    QLabel* title = nullptr;
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("General")) title = label;
    ASSERT_NE(title, nullptr);
    // Height and title size are measured before the scale changes, as the base for the comparisons
    // below.
    const int rowHeight = row(SettingsTab::general)->sizeHint().height();
    const double titleSize = designPointSize(title->font());
    test::saveScreenshotIfAsked(*view, QStringLiteral("settings-window-1.0"));

    settings.uiFontScale.set(UIFontScale::x1_25);
    // A row's text is 13 points at scale 1, and 13 × 1.25 = 16.25.
    EXPECT_DOUBLE_EQ(designPointSize(row(SettingsTab::general)->font()), 16.25);
    EXPECT_DOUBLE_EQ(designPointSize(title->font()), titleSize * 1.25);
    // Only growth is checked, since a row's height need not grow by exactly 1.25.
    EXPECT_GT(row(SettingsTab::general)->sizeHint().height(), rowHeight);
    test::saveScreenshotIfAsked(*view, QStringLiteral("settings-window-1.25"));
}

}  // namespace
}  // namespace orvelo
