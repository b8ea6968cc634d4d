// The "General" settings page on its own settings store, with a chooser the test answers
// in the operator's place. With ORVELO_SCREENSHOT_DIR set it saves general-panel.png (see
// scripts/screenshot-settingsui).

#include "AnsweringChooser.h"
#include "PageTestActions.h"
#include "Screenshots.h"
#include "settings/AppSettings.h"
#include "settingsui/GeneralSettingsPanel.h"
#include "settingsui/MiddleElidedLabel.h"
#include "settingsui/QuickJumpField.h"
#include "ui/FileChooser.h"

#include "../settings/SettingsTestStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvelo {
namespace {

using test::byText;

// Gives each test its own home folder, settings store, chooser and open page. Tests change the
// page and look at the settings, or the other way round. HOME and the default locale belong to the
// whole process, so both are put back at the end.
class GeneralSettings : public ::testing::Test {
protected:
    GeneralSettings() {
        qputenv("HOME", home.path().toUtf8());
        // The opening sits in a void method because an ASSERT, which returns, cannot be used in a
        // constructor.
        open();
    }
    ~GeneralSettings() override {
        // The page goes first, while the settings and the chooser it was given still exist and
        // HOME is still the one it was opened with.
        panel.reset();
        qputenv("HOME", savedHome);
        QLocale::setDefault(savedLocale);
    }

    // Also called by a test whose page was closed; the old page is then destroyed and references
    // to its widgets end with it.
    void open() {
        // The two file extensions come back in the name filter that the chooser test expects.
        panel = std::make_unique<GeneralSettingsPanel>(
            GeneralSettingsPanelServices{settings, chooser, {QStringLiteral("orvelo"), QStringLiteral("zkproj")}});
        panel->resize(720, 900);
        panel->show();
        panel->activateWindow();
        // A widget has the keyboard focus only in an active window, so the tests that type or move
        // the focus depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }

    // Finds a widget anywhere below the page by its type and object name, hidden ones included.
    template <typename Widget>
    Widget& child(const QString& name) {
        auto* widget = panel->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return *widget;
    }
    QCheckBox& toggle(const char* text) { return *byText<QCheckBox>(*panel, QString::fromUtf8(text)); }
    QPushButton& button(const char* text) { return *byText<QPushButton>(*panel, QString::fromUtf8(text)); }
    // The jump fields carry their label, such as "Button 2", as object name.
    QLineEdit& jumpField(const char* label) { return child<QLineEdit>(QString::fromLatin1(label)); }
    // Asks whether the widget would show if the page did, so the answer tells about rows the page
    // hides and not about the state of the window.
    bool visible(const QWidget& widget) { return widget.isVisibleTo(panel.get()); }
    bool labelShown(const char* text) {
        QLabel* label = byText<QLabel>(*panel, QString::fromUtf8(text));
        // A label that does not exist counts as not shown.
        return label && visible(*label);
    }
    void pick(const QString& picker, const QString& entry) {
        auto& combo = child<QComboBox>(picker);
        // findText gives -1 for an unknown entry, and setting that index would clear the picker
        // without a word, so it is checked first.
        const int index = combo.findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        // Emits a change of index but not the activated signal of a user's click, and nothing if
        // the entry is already the current one.
        combo.setCurrentIndex(index);
    }
    // Sends real keys, since setText() would not count as editing by the user. The old text is
    // selected and deleted first, so an empty text leaves the field empty.
    void typeInto(QLineEdit& field, const QString& text) {
        field.setFocus();
        ASSERT_TRUE(field.hasFocus());
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Delete);
        QTest::keyClicks(&field, text);
    }

    // Initialised before the constructor body runs, so it holds the HOME from before the change.
    // savedLocale likewise takes the default locale at that time.
    const QByteArray savedHome = qgetenv("HOME");
    const QLocale savedLocale;
    QTemporaryDir home;
    // The order of the members matters: the settings work on this store, and the page uses the
    // settings and the chooser, so each is declared after what it needs and destroyed before it.
    test::SettingsTestStore store;
    AppSettings settings{store.store()};
    test::AnsweringChooser chooser;
    std::unique_ptr<GeneralSettingsPanel> panel;
};

TEST_F(GeneralSettings, RamSliderStoresWholeFramesAndTheTextsFollow) {
    QSlider& slider = child<QSlider>(QStringLiteral("ramBufferSlider"));
    // The slider has several positions to a frame, so it can be dragged between two whole frames;
    // the test multiplies by this to get slider values.
    const int step = GeneralSettingsPanel::kSliderStepsPerFrame;
    const struct {
        double position;
        qint64 frames;
        const char* footprint;
    } cases[] = {
        {4.4, 4, "Memory: ~16 MB at 1080p · ~64 MB at UHD"},
        {4.5, 5, "Memory: ~20 MB at 1080p · ~80 MB at UHD"},
        {30.0, 30, "Memory: ~120 MB at 1080p · ~480 MB at UHD"},
        {64.0, 64, "Memory: ~256 MB at 1080p · ~1024 MB at UHD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        slider.setValue(int(c.position * step));
        EXPECT_EQ(settings.ramBufferFrames.value(), c.frames);
        EXPECT_EQ(slider.value(), c.frames * step) << "the knob rests on the stored whole frame";
        EXPECT_EQ(child<QLabel>(QStringLiteral("ramBufferCount")).text(), QString::number(c.frames) + " frames");
        EXPECT_EQ(child<QLabel>(QStringLiteral("ramBufferFootprint")).text(), QString::fromUtf8(c.footprint));
    }
}

TEST_F(GeneralSettings, RamSliderKeysMoveWholeFramesAndStopAtTheEnds) {
    QSlider& slider = child<QSlider>(QStringLiteral("ramBufferSlider"));
    slider.setFocus();
    // Arrow keys move by one frame and stop at the ends, 4 and 64. Page keys move further but are
    // cut off there too: from 62 up gives 64, from 6 down gives 4.
    const struct {
        qint64 from;
        Qt::Key key;
        qint64 stored;
    } cases[] = {{30, Qt::Key_Right, 31}, {30, Qt::Key_Left, 29},   {64, Qt::Key_Right, 64},
                 {4, Qt::Key_Left, 4},    {62, Qt::Key_PageUp, 64}, {6, Qt::Key_PageDown, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        // Set through the setting and not the slider, so the key press starts from the right frame
        // only if the knob has followed.
        settings.ramBufferFrames.set(c.from);
        QTest::keyClick(&slider, c.key);
        EXPECT_EQ(settings.ramBufferFrames.value(), c.stored);
    }
}

TEST_F(GeneralSettings, AStoredDepthOutsideTheSliderShowsAsStoredInPlainDigitsWhateverTheLocale) {
    // German writes 1000 with a group separator, as 1.000, so a text formatted by the default
    // locale would fail here. The fixture's destructor restores the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    settings.ramBufferFrames.set(1000);
    EXPECT_EQ(child<QLabel>(QStringLiteral("ramBufferCount")).text(), QStringLiteral("1000 frames"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("ramBufferFootprint")).text(),
              QStringLiteral("Memory: ~4000 MB at 1080p · ~16000 MB at UHD"));
    // The knob stops at its end, 64 frames, while the texts go by the stored 1000: 1000 × 4 = 4000
    // and 1000 × 16 = 16000.
    EXPECT_EQ(child<QSlider>(QStringLiteral("ramBufferSlider")).value(),
              64 * GeneralSettingsPanel::kSliderStepsPerFrame);
    // Moving the knob to its end is itself a change of the slider; were it stored like a drag,
    // opening the page would turn 1000 into 64.
    EXPECT_EQ(settings.ramBufferFrames.value(), 1000) << "showing a value does not store a clamped one";
}

TEST_F(GeneralSettings, QuickJumpFieldStoresAtLeastOneSecondOnReturnAndOnLeaving) {
    // M:SS is read the same in every locale: a German one changes nothing.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The ways an edit can end. All must store the same value, so the whole table runs once for
    // each.
    enum class Commit { returnKey, focusToAnotherControl, windowClosed };
    // A bare number is seconds, and M:SS is 60 × M + SS without a limit on either part: "2:75" is
    // 120 + 75 = 195, shown as 3:15, and "1:-30" is 60 - 30 = 30. There is no hour part, so 3600
    // shows as 60:00. Text that is no time, and values below one, end as 1 second. "1.000" is such
    // a text, although a German number reader would take it for 1000.
    const struct {
        const char* typed;
        qint64 stored;
        const char* shown;
    } cases[] = {{"90", 90, "1:30"},    {"1:30", 90, "1:30"},     {"2:75", 195, "3:15"}, {"1:", 1, "0:01"},
                 {"-5", 1, "0:01"},     {"0", 1, "0:01"},         {"abc", 1, "0:01"},    {"", 1, "0:01"},
                 {"1:-30", 30, "0:30"}, {"60:00", 3600, "60:00"}, {"1.000", 1, "0:01"}};
    for (const Commit commit : {Commit::returnKey, Commit::focusToAnotherControl, Commit::windowClosed}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "commit " << int(commit) << " typed '" << c.typed << "'");
            // The case before may have closed the page, and a hidden page cannot take the focus.
            if (!panel->isVisible()) open();
            // Looked up in each round, because a reopened page has new fields.
            QLineEdit& field = jumpField("Button 2");
            // Starts each case from the same value, so what the case before stored has no part in
            // the result.
            settings.jumpPreset2.set(30);
            typeInto(field, QString::fromUtf8(c.typed));
            switch (commit) {
            case Commit::returnKey: QTest::keyClick(&field, Qt::Key_Return); break;
            case Commit::focusToAnotherControl: jumpField("Button 3").setFocus(); break;
            // Closing hides the page but does not destroy it, so the text of the field can still
            // be read below.
            case Commit::windowClosed: panel->close(); break;
            }
            EXPECT_EQ(settings.jumpPreset2.value(), c.stored);
            EXPECT_EQ(field.text(), QString::fromUtf8(c.shown));
        }
    }
    // 60 and 15 are the defaults. The field "Button 3" got the focus many times in the loop, and
    // that must store nothing.
    EXPECT_EQ(settings.jumpPreset1.value(), 60) << "the other presets stay as they were";
    EXPECT_EQ(settings.jumpPreset3.value(), 15);
}

TEST_F(GeneralSettings, TypingIsNotOverwrittenByAChangeFromElsewhereAndTheCommittedValueWins) {
    QLineEdit& field = jumpField("Button 1");
    EXPECT_EQ(field.text(), QStringLiteral("1:00"));
    EXPECT_EQ(field.placeholderText(), QStringLiteral("0:30"));

    settings.jumpPreset1.set(45);
    EXPECT_EQ(field.text(), QStringLiteral("0:45")) << "without the focus a change shows at once";

    typeInto(field, QStringLiteral("2:00"));
    // A change from elsewhere arrives while the field is being edited: it is stored, but the
    // operator's text stays in view.
    settings.jumpPreset1.set(10);
    EXPECT_EQ(field.text(), QStringLiteral("2:00"));

    // Leaving the field commits its text, 2:00 = 120 seconds, over the 10 stored meanwhile.
    jumpField("Button 2").setFocus();
    EXPECT_EQ(settings.jumpPreset1.value(), 120);
    EXPECT_EQ(field.text(), QStringLiteral("2:00"));

    // Gaining the focus commits nothing.
    settings.jumpPreset1.set(5);
    // Were the field's text committed on entry as it is on leaving, an old text could overwrite
    // the 5.
    field.setFocus();
    EXPECT_EQ(settings.jumpPreset1.value(), 5);
    EXPECT_EQ(field.text(), QStringLiteral("0:05"));
}

TEST_F(GeneralSettings, TogglesAndSettingsFollowEachOther) {
    const struct {
        const char* label;
        // A pointer to member lets the table name each setting; it is applied to the fixture's own
        // settings in the loop.
        Setting<bool> AppSettings::*setting;
    } cases[] = {
        {"Ask before deleting clips", &AppSettings::confirmBeforeDelete},
        {"Ask before exiting unsaved project", &AppSettings::askBeforeQuitUnsaved},
        {"Auto-save", &AppSettings::autoSaveEnabled},
        {"Auto-play video when loaded", &AppSettings::autoPlayOnLoad},
        {"Quantized play start (multi-machine)", &AppSettings::quantizedPlayStart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Setting<bool>& setting = settings.*c.setting;
        QCheckBox& box = toggle(c.label);
        EXPECT_EQ(box.isChecked(), setting.value());
        // The test works from the present value and its opposite, so it holds whichever default a
        // setting has.
        const bool before = setting.value();
        box.click();
        EXPECT_EQ(setting.value(), !before);
        // Set without the box, so the box must hear of the change. It now differs from the clicked
        // state, so a box that did not follow would be caught.
        setting.set(before);
        EXPECT_EQ(box.isChecked(), before) << "a change from elsewhere shows";
    }
}

TEST_F(GeneralSettings, TextSizePickerFollowsTheSettingBothWays) {
    auto& picker = child<QComboBox>(QStringLiteral("textSize"));
    EXPECT_EQ(picker.currentText(), QStringLiteral("Default (×1)"));
    pick(QStringLiteral("textSize"), QStringLiteral("Large (×1.25)"));
    EXPECT_EQ(settings.uiFontScale.value(), UIFontScale::x1_25);
    settings.uiFontScale.set(UIFontScale::x1);
    EXPECT_EQ(picker.currentText(), QStringLiteral("Default (×1)"));
}

TEST_F(GeneralSettings, AutoSaveIntervalShowsOnlyWhileAutoSaveIsOnAndKeepsItsChoice) {
    // The picker is hidden and shown again but not rebuilt, so this reference serves the whole
    // test.
    auto& every = child<QComboBox>(QStringLiteral("autoSaveEvery"));
    EXPECT_FALSE(labelShown("Auto-save every"));
    toggle("Auto-save").click();
    EXPECT_TRUE(visible(every));
    EXPECT_TRUE(labelShown("Auto-save every"));
    EXPECT_EQ(every.currentText(), QStringLiteral("5 minutes"));
    pick(QStringLiteral("autoSaveEvery"), QStringLiteral("10 minutes"));
    EXPECT_EQ(settings.autoSaveMinutes.value(), 10);

    toggle("Auto-save").click();
    EXPECT_FALSE(visible(every));
    // Turning auto-save off hides the interval without resetting it, so the 10 minutes are back
    // when it is turned on again.
    EXPECT_EQ(settings.autoSaveMinutes.value(), 10);
    // Turned on through the setting this time: the row has to follow the stored value and not just
    // the click.
    settings.autoSaveEnabled.set(true);
    EXPECT_TRUE(visible(every));
    EXPECT_EQ(every.currentText(), QStringLiteral("10 minutes"));
}

TEST_F(GeneralSettings, EachLaunchModeShowsItsRowAndFooter) {
    const struct {
        const char* entry;
        ProjectOpenMode mode;
        bool projectRow;
        bool recentRow;
        const char* footer;
    } cases[] = {
        {"Open a specific project", ProjectOpenMode::specific, true, false,
         "The chosen project loads into the playlist as soon as ORVELO launches. If the file has been moved or "
         "deleted the app starts with an empty playlist."},
        {"Open most recent project", ProjectOpenMode::mostRecent, false, true,
         "ORVELO reopens whatever project was open last (updated every time you open or save a project). If that "
         "file no longer exists the app starts empty."},
        {"Don't open a project", ProjectOpenMode::off, false, false, "ORVELO starts with an empty playlist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // The rows and the footer are checked right after the pick, so they must change in the
        // same call, without a turn of the event loop.
        pick(QStringLiteral("openMode"), QString::fromUtf8(c.entry));
        EXPECT_EQ(settings.projectOpenMode.value(), c.mode);
        EXPECT_EQ(labelShown("Project:"), c.projectRow);
        EXPECT_EQ(visible(button("Choose…")), c.projectRow);
        EXPECT_EQ(labelShown("Most recent:"), c.recentRow);
        EXPECT_EQ(child<QLabel>(QStringLiteral("openFooter")).text(), QString::fromUtf8(c.footer));
    }
    // The last case left the mode at off, so this is a real change from outside the picker, and
    // both the picker and the row must follow.
    settings.projectOpenMode.set(ProjectOpenMode::mostRecent);
    EXPECT_EQ(child<QComboBox>(QStringLiteral("openMode")).currentText(), QStringLiteral("Open most recent project"));
    EXPECT_TRUE(labelShown("Most recent:"));
}

TEST_F(GeneralSettings, ProjectPathsShowFromTheHomeFolderOrSayThatNoneIsSet) {
    auto& project = child<MiddleElidedLabel>(QStringLiteral("projectPath"));
    auto& recent = child<MiddleElidedLabel>(QStringLiteral("recentPath"));
    settings.projectOpenMode.set(ProjectOpenMode::specific);
    EXPECT_EQ(project.text(), QStringLiteral("No project selected"));
    EXPECT_EQ(project.foregroundRole(), QPalette::PlaceholderText);
    EXPECT_FALSE(button("Clear").isEnabled());
    // The mode is "specific", so this row is hidden, yet its text must be right already.
    EXPECT_EQ(recent.text(), QStringLiteral("None yet — open or save a project first"));
    EXPECT_EQ(recent.foregroundRole(), QPalette::PlaceholderText);

    settings.autoOpenProjectPath.set(home.filePath(QStringLiteral("shows/a.orvelo")));
    // The path begins with the same characters as the home folder but lies in a folder beside it,
    // named like home with an added "x". A plain prefix test would wrongly shorten it to
    // "~x/b.orvelo".
    settings.lastOpenedProjectPath.set(home.path() + QStringLiteral("x/b.orvelo"));
    EXPECT_EQ(project.text(), QStringLiteral("~/shows/a.orvelo"));
    EXPECT_EQ(panel->displayPath(), project.text());
    EXPECT_EQ(project.foregroundRole(), QPalette::WindowText);
    EXPECT_EQ(recent.text(), home.path() + QStringLiteral("x/b.orvelo")) << "a sibling of home is not below it";
    EXPECT_EQ(panel->mostRecentDisplayPath(), recent.text());
    EXPECT_EQ(recent.foregroundRole(), QPalette::WindowText);

    button("Clear").click();
    // Clearing removes the value, which reads as nullopt and not as an empty path. The open mode
    // stays, so the row keeps showing that no project is chosen.
    EXPECT_EQ(settings.autoOpenProjectPath.value(), std::nullopt);
    EXPECT_EQ(project.text(), QStringLiteral("No project selected"));
    EXPECT_EQ(settings.projectOpenMode.value(), ProjectOpenMode::specific);
}

TEST_F(GeneralSettings, ALongPathLosesItsMiddleAndKeepsBothEnds) {
    settings.projectOpenMode.set(ProjectOpenMode::specific);
    const QString path =
        QStringLiteral("/volumes/show-drive/") + QString(200, QLatin1Char('x')) + QStringLiteral("/final-show.orvelo");
    settings.autoOpenProjectPath.set(path);
    auto& label = child<MiddleElidedLabel>(QStringLiteral("projectPath"));
    // shownText() is what fits after shortening. The folder's start and the file's extension must
    // survive, with the ellipsis U+2026 in between.
    const QString shown = label.shownText();
    EXPECT_LT(shown.size(), path.size());
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/vol")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".orvelo")));
    EXPECT_LE(label.width(), panel->width()) << "the path does not widen the page";
}

TEST_F(GeneralSettings, ChoosingAProjectStoresItAndCancellingChangesNothing) {
    settings.projectOpenMode.set(ProjectOpenMode::specific);
    button("Choose…").click();
    // The click has just recorded the request; nothing is stored until answer() runs the callback
    // the page handed over.
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].title, QStringLiteral("Choose a project to open at launch"));
    // Built from the two extensions given to the page in open().
    EXPECT_EQ(chooser.requests[0].nameFilters, QStringList{QStringLiteral("ORVELO projects (*.orvelo *.zkproj)")});

    const QString chosen = home.filePath(QStringLiteral("a.orvelo"));
    chooser.answer(chosen);
    EXPECT_EQ(settings.autoOpenProjectPath.value(), chosen);
    EXPECT_EQ(settings.projectOpenMode.value(), ProjectOpenMode::specific);
    EXPECT_EQ(child<MiddleElidedLabel>(QStringLiteral("projectPath")).text(), QStringLiteral("~/a.orvelo"));
    EXPECT_TRUE(button("Clear").isEnabled());

    // A chooser may report a cancelled choice as no value or as an empty path; both must leave the
    // stored project and the mode alone.
    for (const std::optional<QString>& cancelled : {std::optional<QString>(), std::optional<QString>(QString())}) {
        panel->chooseProject();
        chooser.answer(cancelled);
        EXPECT_EQ(settings.autoOpenProjectPath.value(), chosen);
        EXPECT_EQ(settings.projectOpenMode.value(), ProjectOpenMode::specific);
    }
}

TEST_F(GeneralSettings, AChoiceAnsweredAfterThePageWasClosedIsStillStored) {
    settings.projectOpenMode.set(ProjectOpenMode::off);
    panel->chooseProject();
    // Destroys the page while its request is still open, so the callback may use the settings but
    // nothing of the page.
    panel.reset();
    chooser.answer(QStringLiteral("/srv/shows/late.orvelo"));
    EXPECT_EQ(settings.autoOpenProjectPath.value(), QStringLiteral("/srv/shows/late.orvelo"));
    // The mode was off before, so the answer stores more than the path: it also switches to
    // opening that project.
    EXPECT_EQ(settings.projectOpenMode.value(), ProjectOpenMode::specific);
}

TEST_F(GeneralSettings, Screenshot) {
    settings.autoSaveEnabled.set(true);
    settings.projectOpenMode.set(ProjectOpenMode::specific);
    // A path below the test's home shows as "~/shows/opening-night.orvelo", so the picture does
    // not depend on the name of the temporary folder.
    settings.autoOpenProjectPath.set(home.filePath(QStringLiteral("shows/opening-night.orvelo")));
    test::saveScreenshotIfAsked(*panel, QStringLiteral("general-panel"));
    // Checked with or without a picture: the default depth of 30 frames gives 30 × 4 = 120 and 30
    // × 16 = 480.
    EXPECT_EQ(panel->ramBufferFootprintText(), QStringLiteral("Memory: ~120 MB at 1080p · ~480 MB at UHD"));
}

}  // namespace
}  // namespace orvelo
