// The Help tab: its sub-tabs and the requests other windows leave for it, the pages it makes
// itself (the user guide and the remote-control reference, read back off the widgets), the
// pages it is handed, and the keyboard page's layout. With ORVELO_SCREENSHOT_DIR set it
// saves help-<sub-tab>-1.0.png and help-<sub-tab>-1.25.png of the Settings window.

#include "../../settings/SettingsTestStore.h"
#include "Screenshots.h"
#include "settings/AppSettings.h"
#include "settingsui/HelpPanel.h"
#include "settingsui/KeyboardShortcutsPanel.h"
#include "settingsui/SettingsView.h"
#include "syncui/BackupSetupGuideView.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvelo {
namespace {

// A page handed in, told apart by its text.
QWidget* namedPage(const QString& name, QWidget* parent) { return new QLabel(name, parent); }

QString labelText(const QWidget& widget, const QString& name) {
    const auto* label = widget.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// Each titled card of a page with its rows' names, in page order.
std::vector<std::pair<QString, QStringList>> cardsOf(const QWidget& page) {
    std::vector<std::pair<QString, QStringList>> cards;
    // The search is recursive and follows the widgets' child lists, so the order compared in the
    // tests is the order in which the page holds its cards, not their positions on screen.
    for (const QWidget* card : page.findChildren<QWidget*>(QStringLiteral("helpSection"))) {
        QStringList names;
        // Searching from the card rather than the page keeps each item with its own card. A card
        // without items still gets an entry, with an empty list, so that the number of cards stays
        // right.
        for (const QWidget* item : card->findChildren<QWidget*>(QStringLiteral("helpItem")))
            names << labelText(*item, QStringLiteral("helpItemName"));
        cards.emplace_back(labelText(*card, QStringLiteral("helpSectionTitle")), names);
    }
    return cards;
}

class HelpTab : public ::testing::Test {
protected:
    // Runs before each test body, so the appearance is in place before a test makes its first
    // widget. It needs the application object to exist already.
    HelpTab() { applyDarkAppearance(*qApp); }

    // The panel is already on screen when it is returned, so a request waiting in the navigation
    // object has been taken by then. A test that looks at the state before showing must build the
    // panel itself.
    std::unique_ptr<HelpPanel> shownPanel(HelpPanelServices services) {
        auto panel = std::make_unique<HelpPanel>(std::move(services));
        panel->resize(700, 600);
        panel->show();
        return panel;
    }
    // Only the navigation object is given here. The makers of the backup and log pages stay empty,
    // which is the case where those sub-tabs show an empty page.
    std::unique_ptr<HelpPanel> shownPanel() { return shownPanel({navigation}); }

    QList<QAbstractButton*> segments(const HelpPanel& panel) const {
        // Relies on the panel holding a button group, and takes the first one found. The buttons
        // come in the order they were added to the group.
        return panel.findChild<QButtonGroup*>()->buttons();
    }
    void click(HelpPanel& panel, HelpSubTab subTab) {
        // The id of each button in the group is the number of its sub-tab, so the enum value finds
        // the button. Clicking it runs the panel's own handling of a choice made by hand, which a
        // request does not go through.
        QTest::mouseClick(panel.findChild<QButtonGroup*>()->button(static_cast<int>(subTab)), Qt::LeftButton);
    }

    // Shared by the test and its panels. As a member of the fixture it outlives the panels that
    // are local to a test body.
    SettingsNavigation navigation;
};

TEST_F(HelpTab, ListsItsFiveSubTabsAndStartsOnTheGuideEachTime) {
    auto panel = shownPanel();
    QStringList captions;
    for (const QAbstractButton* segment : segments(*panel)) captions << segment->text();
    EXPECT_EQ(captions, (QStringList{"Guide", "Keyboard", "API", "Backup Setup", "Logs"}));
    EXPECT_EQ(panel->subTab(), HelpSubTab::guide);
    EXPECT_TRUE(segments(*panel).at(0)->isChecked());

    click(*panel, HelpSubTab::keyboard);
    EXPECT_EQ(panel->subTab(), HelpSubTab::keyboard);
    EXPECT_NE(qobject_cast<KeyboardShortcutsPanel*>(panel->page()), nullptr);
    // The second panel is built and shown before the assignment destroys the first, and both use
    // the same navigation object. It still starts on the guide, so the choice made by hand was not
    // stored there as a request.
    panel = shownPanel();
    EXPECT_EQ(panel->subTab(), HelpSubTab::guide) << "a new visit starts on the guide";
}

TEST_F(HelpTab, TakesARequestLeftBeforeItAppearsAndClearsIt) {
    navigation.setRequestedHelpSubTab(HelpSubTab::api);
    // Built here rather than with shownPanel(), because the next check needs the moment between
    // construction and showing, when the request must still be waiting.
    HelpPanel panel({navigation});
    EXPECT_EQ(navigation.requestedHelpSubTab(), HelpSubTab::api) << "waits until the panel is on screen";
    panel.show();
    EXPECT_EQ(panel.subTab(), HelpSubTab::api);
    // No button was clicked, so this checks that taking a request also moves the checked segment
    // and not only the page.
    EXPECT_TRUE(panel.findChild<QButtonGroup*>()->button(static_cast<int>(HelpSubTab::api))->isChecked());
    EXPECT_EQ(navigation.requestedHelpSubTab(), std::nullopt);
}

TEST_F(HelpTab, TakesEachRequestWhileShown) {
    auto panel = shownPanel();
    struct Case {
        const char* what;
        std::optional<HelpSubTab> request;
        HelpSubTab shown;
    };
    // The cases run in order on one panel, each starting from the page the one before it left. The
    // sub-tab goes from the guide to backup setup, stays there for two cases, then goes to the
    // logs, so reordering them changes what they test.
    const Case cases[] = {
        {"a request switches the page at once", HelpSubTab::backupSetup, HelpSubTab::backupSetup},
        {"a request for the page shown changes nothing", HelpSubTab::backupSetup, HelpSubTab::backupSetup},
        {"clearing the request keeps the page", std::nullopt, HelpSubTab::backupSetup},
        {"another request", HelpSubTab::logs, HelpSubTab::logs},
    };
    for (const Case& c : cases) {
        QWidget* before = panel->page();
        // Read before the request is made, since afterwards the sub-tab matches in every passing
        // case. It is false, true, true and false for the four cases.
        const bool sameSubTab = panel->subTab() == c.shown;
        navigation.setRequestedHelpSubTab(c.request);
        EXPECT_EQ(panel->subTab(), c.shown) << c.what;
        EXPECT_EQ(navigation.requestedHelpSubTab(), std::nullopt) << c.what;
        if (sameSubTab) {
            // Compares addresses: a request for the sub-tab already shown must not rebuild the
            // page, as that would lose whatever state the page holds.
            EXPECT_EQ(panel->page(), before) << c.what << ": the page stays as it is";
        }
    }
}

TEST_F(HelpTab, ChoosingByHandLeavesAWaitingRequestAlone) {
    auto panel = shownPanel();
    // A hidden panel does not take requests, so the one made next stays in the navigation object
    // while a different sub-tab is chosen by hand.
    panel->hide();
    navigation.setRequestedHelpSubTab(HelpSubTab::logs);
    click(*panel, HelpSubTab::api);
    EXPECT_EQ(panel->subTab(), HelpSubTab::api);
    EXPECT_EQ(navigation.requestedHelpSubTab(), HelpSubTab::logs);
}

TEST_F(HelpTab, ShowsThePagesItIsHandedAndAnEmptyPageWithoutOne) {
    // Each maker receives the parent for its page, and the label's text tells afterwards which
    // maker was called.
    auto panel = shownPanel({navigation, [](QWidget* parent) { return namedPage("backup guide", parent); },
                             [](QWidget* parent) { return namedPage("log controls", parent); }});
    click(*panel, HelpSubTab::backupSetup);
    const auto* backup = qobject_cast<QLabel*>(panel->page());
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->text(), QStringLiteral("backup guide"));
    // The guarded pointer turns null when the label is destroyed, while the plain pointer above it
    // would dangle. Waiting with the event loop running allows for a page that is deleted later
    // rather than during the click.
    QPointer<const QLabel> left = backup;
    click(*panel, HelpSubTab::logs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return left.isNull(); })) << "the page left is released";
    const auto* logs = qobject_cast<QLabel*>(panel->page());
    ASSERT_NE(logs, nullptr);
    EXPECT_EQ(logs->text(), QStringLiteral("log controls"));
    EXPECT_TRUE(logs->isVisible());

    auto bare = shownPanel();
    for (const HelpSubTab subTab : {HelpSubTab::backupSetup, HelpSubTab::logs}) {
        click(*bare, subTab);
        ASSERT_NE(bare->page(), nullptr);
        // A layout would count as a child too, so the page must be a bare widget with nothing in
        // it at all.
        EXPECT_TRUE(bare->page()->children().isEmpty()) << rawValue(subTab).toStdString();
    }
}

TEST_F(HelpTab, TheAPIPageNamesEveryAddressAndStepExactly) {
    // Made without a parent, so the test owns the page and has to delete it. It is never shown, as
    // only its texts and label properties are read.
    std::unique_ptr<QWidget> page(HelpPanel::apiContent(nullptr));
    const auto cards = cardsOf(*page);
    // Stops the test on a wrong count, because the lines below index both cards.
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].first, QStringLiteral("OSC Remote Control"));
    // The comparison is exact, down to the three spaces between addresses and the two before an
    // argument.
    EXPECT_EQ(cards[0].second,
              (QStringList{"/play   /pause   /playpause", "/ff   /rewind", "/jumptostart   /jumptoend",
                           "/markin   /markout   /cleartrim", "/loop  <boolean>", "/autonext  <boolean>",
                           "/select/next   /select/prev", "/load", "/clip/next   /clip/prev", "/load/name  <string>",
                           "/load/index  <int>", "/jumptolast  <int> or <float>", "/jump  <int> or <float>",
                           "/goto/seconds  <int> or <float>", "/goto/percent  <int>", "/jumptomark  <int>",
                           "/muteall  <boolean>", "/volume/adjust  <float>"}));
    EXPECT_EQ(cards[1].first, QStringLiteral("Timecode Control"));
    EXPECT_EQ(
        cards[1].second,
        (QStringList{"1 · Enable TC Control (Settings → API)", "2 · Pick the LTC input", "3 · Pick the LTC channel",
                     "4 · Right-click a clip → Set Trigger Timecode…", "Tools → Incoming Timecode…"}));
    for (const QLabel* label : page->findChildren<QLabel*>()) {
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse) << label->text().toStdString();
        // With its default automatic format a label may take text in angle brackets for markup and
        // drop it from view. Plain text keeps arguments such as "<boolean>" readable.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << "\"<command>\" shows as typed";
    }
}

TEST_F(HelpTab, TheGuideHasItsFourteenSectionsWithTheirItems) {
    std::unique_ptr<QWidget> page(HelpPanel::guideContent(nullptr));
    EXPECT_EQ(labelText(*page, QStringLiteral("guideHeading")), QStringLiteral("Using ORVELO"));
    const auto cards = cardsOf(*page);
    // Each section title goes with its number of items, in page order. Adding or removing an item
    // in the guide means changing the number here, and the positions used further down if it comes
    // before them.
    const std::vector<std::pair<QString, qsizetype>> expected{
        {"Status Bar (top of preview)", 5},
        {"Playlist Sidebar (left)", 16},
        {"Preview & Transport (right)", 14},
        {"Transitions & fades (controls right of the quick-jumps)", 4},
        {"Images & Audio Files", 5},
        {"Audio Meter (right of bookmarks)", 5},
        {"Audio Destinations (Settings → Audio)", 2},
        {"Countdown (Settings → Countdown)", 3},
        {"Transcode (Tools → Transcode…)", 3},
        {"System Stats (Tools → System Stats…)", 2},
        {"Key & Fill (Settings → Output)", 2},
        {"Primary / Backup (Settings → Backup)", 4},
        {"Project & Menus", 4},
        {"Tips", 3},
    };
    // The loop below indexes the cards by the expected list, so a shorter page must end the test
    // here.
    ASSERT_EQ(cards.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(cards[i].first, expected[i].first);
        EXPECT_EQ(cards[i].second.size(), expected[i].second) << expected[i].first.toStdString();
    }
    // Item titles, where the text is fixed: the symbols stand as they are, the Command key is Ctrl.
    EXPECT_EQ(cards[1].second.mid(2, 5), (QStringList{"Drag handle (⋮⋮)", "Row body drag (grab the middle)",
                                                      "Loop icon ↻", "Auto icon ⏵⏵ / ⤴", "Trash 🗑"}));
    // Takes items 12 to 15 counted from zero, the last four of the sidebar's sixteen.
    EXPECT_EQ(cards[1].second.mid(12, 4), (QStringList{"Name pencil ✎ (in Selected Clip Information)",
                                                       "index: N / T badge (Selected Clip Information)",
                                                       "File-path folder icon", "Undo / Redo (Ctrl+Z / ⇧Ctrl+Z)"}));
    EXPECT_EQ(cards[2].second.mid(9, 2),
              (QStringList{"–1:00 / –0:30 / –0:15", "Review Mode jog row (Tools → Review Mode, Ctrl+R)"}));
    EXPECT_EQ(cards[12].second, (QStringList{"Ctrl+N / Ctrl+O / Ctrl+S / Ctrl+⇧ S", "Ctrl+Z / ⇧ Ctrl+Z", "Ctrl+,",
                                             "Help → ORVELO Guide (Ctrl+?)"}));
    for (const QLabel* label : page->findChildren<QLabel*>()) {
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse) << label->text().toStdString();
        // The search is case-sensitive, so "Mac" does not cover "macOS" and both are looked for.
        // The shift symbol is not among the forbidden texts, as the guide uses it in "⇧Ctrl+Z".
        EXPECT_FALSE(label->text().contains(QStringLiteral("⌘")) || label->text().contains(QStringLiteral("Finder")) ||
                     label->text().contains(QStringLiteral("Mac")) || label->text().contains(QStringLiteral("macOS")))
            << "names this system's keys and tools: " << label->text().toStdString();
    }
}

TEST_F(HelpTab, TheGuideHeadingAndParagraphFollowTheInterfaceScale) {
    // The larger sizes are the design sizes times 1.25: 15 becomes 18.75 for the heading and 12
    // becomes 15 for the paragraph.
    for (const auto& [scale, heading, paragraph] :
         {std::tuple{UIFontScale::x1, 15.0, 12.0}, std::tuple{UIFontScale::x1_25, 18.75, 15.0}}) {
        QWidget window;
        // The scale is set on the window before the page is made inside it, so the page is built
        // at that scale. The window owns the page and deletes it at the end of each round.
        appFontScale(&window, scale);
        QWidget* page = HelpPanel::guideContent(&window);
        const QLabel* title = page->findChild<QLabel*>(QStringLiteral("guideHeading"));
        EXPECT_DOUBLE_EQ(designPointSize(title->font()), heading);
        EXPECT_EQ(title->font().weight(), QFont::DemiBold);
        EXPECT_DOUBLE_EQ(designPointSize(page->findChild<QLabel*>(QStringLiteral("guideIntroduction"))->font()),
                         paragraph);
    }
}

TEST_F(HelpTab, TheKeyboardPageListsItsGroupsWithEveryActionInOneColumn) {
    for (const UIFontScale scale : {UIFontScale::x1, UIFontScale::x1_25}) {
        QWidget window;
        appFontScale(&window, scale);
        auto* keys = new KeyboardShortcutsPanel(&window);
        window.resize(700, 900);
        window.show();
        QStringList titles;
        QList<int> counts;
        for (const QWidget* group : keys->findChildren<QWidget*>(QStringLiteral("shortcutGroup"))) {
            titles << labelText(*group, QStringLiteral("shortcutGroupTitle"));
            counts << group->findChildren<QWidget*>(QStringLiteral("shortcutRow")).size();
        }
        EXPECT_EQ(titles, (QStringList{"Playback", "Playlist", "Trim", "Clip Toggles", "Audio", "Project"}));
        // One number for each title above, in the same order, 28 rows in all. The larger scale
        // must not change them.
        EXPECT_EQ(counts, (QList<int>{10, 7, 3, 2, 1, 5}));

        QStringList actions;
        QList<int> starts;
        for (QLabel* action : keys->findChildren<QLabel*>(QStringLiteral("shortcutAction"))) {
            actions << action->text();
            // The labels may sit in different parents, whose own coordinates cannot be compared,
            // so each position is converted to the panel's.
            starts << action->mapTo(keys, QPoint()).x();
        }
        EXPECT_TRUE(actions.contains(QStringLiteral("Reverse shuttle  (-2× / -4× / -8× / -16× / -32×)")));
        EXPECT_TRUE(actions.contains(QStringLiteral("Jump to end  (or trim OUT)")));
        // All the positions are equal exactly when the first one occurs as often as there are
        // labels.
        EXPECT_EQ(starts.count(starts.front()), starts.size()) << "every action starts at one place";
        // The right edge of each key cap may touch the column of actions but not reach into it, so
        // the widest key combination decides whether this holds.
        for (const QLabel* cap : keys->findChildren<QLabel*>(QStringLiteral("keyCap")))
            EXPECT_LE(cap->mapTo(keys, QPoint(cap->width(), 0)).x(), starts.front()) << cap->text().toStdString();
        EXPECT_TRUE(keys->findChildren<QAbstractButton*>().isEmpty()) << "nothing on it reacts";
        EXPECT_EQ(labelText(*keys, QStringLiteral("shortcutsNote")),
                  QStringLiteral("Shortcuts are disabled while the clip name or timecode field is being edited so "
                                 "typing in those fields doesn't trigger transport actions."));
    }
}

// The Settings window as the application makes it, on each sub-tab at both scales.
TEST_F(HelpTab, Screenshots) {
    // Declared before the settings and the view built on it, so it is destroyed after them.
    test::SettingsTestStore store;
    AppSettings settings{store.store()};
    SettingsPanels panels;
    panels.add(SettingsTab::help, [this](QWidget* pane) {
        // Only the backup guide's maker is passed, so the Logs sub-tab shows its empty page in
        // these pictures.
        return new HelpPanel({navigation, [](QWidget* parent) { return new BackupSetupGuideView(parent); }}, pane);
    });
    SettingsView view(navigation, settings, std::move(panels));
    view.resize(SettingsView::kIdealSize);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const auto& [scale, name] : {std::pair{UIFontScale::x1, "1.0"}, std::pair{UIFontScale::x1_25, "1.25"}}) {
        // The scale goes in through the settings here, not straight onto a window as in the tests
        // above, so the view has to follow the change while it is shown.
        settings.uiFontScale.set(scale);
        for (const HelpSubTab subTab : allCases<HelpSubTab>()) {
            // The sub-tab is requested before the tab, so it is already waiting if the Help page
            // appears only with the tab request. A page that is already shown takes it at once.
            navigation.setRequestedHelpSubTab(subTab);
            navigation.setRequestedTab(SettingsTab::help);
            auto* help = qobject_cast<HelpPanel*>(view.page());
            ASSERT_NE(help, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return help->subTab() == subTab; }));
            // The scroll pane grows to a new page's wrapped height once its layout has run.
            QTest::qWait(200);
            test::saveScreenshotIfAsked(view, QStringLiteral("help-%1-%2").arg(rawValue(subTab), name));
        }
    }
}

}  // namespace
}  // namespace orvelo
