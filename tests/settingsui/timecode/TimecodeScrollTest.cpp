// The Timecode page in the Settings window, made by the same maker as the application's,
// scrolled for real in the window's detail pane (at its minimum size, so that the page is
// longer than the pane): a section requested before the page appears comes to the top, as
// far as the page's length allows, 0.15 s after it appears; one requested while it is
// shown, at once; each request is cleared as it is taken. With ORVELO_SCREENSHOT_DIR set it
// saves timecode-window-<scale>.png and timecode-panel-<scale>.png (the whole page) at the
// scales 1.0 and 1.25, with the BNC form badged.

#include "ManualTime.h"
#include "Screenshots.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/SettingsScrollProxy.h"
#include "settingsui/SettingsView.h"
#include "settingsui/TimecodeSettingsPanel.h"
#include "ui/Theme.h"

#include "../../settings/SettingsTestStore.h"

#include <QApplication>
#include <QGroupBox>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace orvelo {
namespace {

using namespace std::chrono_literals;
using enum TimecodeSection;

class TimecodeScrolling : public ::testing::Test {
protected:
    TimecodeScrolling() { applyDarkAppearance(*qApp); }

    SettingsPanels panels() {
        SettingsPanels panels;
        panels.add(SettingsTab::timecode, [this](QWidget* pane) {
            return new TimecodeSettingsPanel(settings, navigation, std::make_unique<SettingsScrollProxy>(pane), pane);
        });
        return panels;
    }

    // The window at its smallest, shown, with the page appeared in it.
    void open() {
        view = std::make_unique<SettingsView>(navigation, settings, panels());
        view->resize(SettingsView::kMinimumSize);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page() && page()->isVisible(); }));
        // The pane learns the page's length once the page's layout has reached it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar().maximum() > 0; })) << "the page is longer than the pane";
    }

    TimecodeSettingsPanel* page() const { return qobject_cast<TimecodeSettingsPanel*>(view->page()); }
    QScrollBar& bar() const { return *view->findChild<QScrollArea*>()->verticalScrollBar(); }
    QWidget& viewport() const { return *view->findChild<QScrollArea*>()->viewport(); }
    // Where the section's form stands in the visible area.
    int visibleTop(TimecodeSection section) const { return page()->form(section)->mapTo(&viewport(), QPoint()).y(); }
    // The scroll position that brings the section to the top, as near as the page allows.
    int positionOf(TimecodeSection section) const {
        return std::min(visibleTop(section) + bar().value(), bar().maximum());
    }
    bool scrolledTo(TimecodeSection section) const {
        return bar().value() == positionOf(section) && !bar().findChild<QPropertyAnimation*>();
    }

    test::ManualTime time;
    test::SettingsTestStore store;
    AppSettings settings{store.store()};
    SettingsNavigation navigation;
    std::unique_ptr<SettingsView> view;
};

TEST_F(TimecodeScrolling, ASectionRequestedBeforeThePageAppearsComesToTheTopAMomentLater) {
    navigation.setRequestedTimecodeSection(xlrLTC);
    navigation.setRequestedTab(SettingsTab::timecode);
    open();
    EXPECT_EQ(view->selection(), SettingsTab::timecode);
    EXPECT_EQ(navigation.requestedTab(), std::nullopt);
    EXPECT_EQ(navigation.requestedTimecodeSection(), std::nullopt) << "cleared as the page appears";
    const int top = visibleTop(xlrLTC);
    ASSERT_GT(top, viewport().height() / 3) << "the third form starts low in the pane";

    time.advance(149ms);
    QTest::qWait(50);
    EXPECT_EQ(bar().value(), 0) << "not before 0.15 s";
    time.advance(1ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return scrolledTo(xlrLTC); }));
    // Its top edge goes to the top of the visible area, as far as the page's length allows:
    // only the last form follows it, so the pane stops at the page's end.
    EXPECT_EQ(bar().value(), std::min(top, bar().maximum()));
    EXPECT_LT(visibleTop(xlrLTC), top);
    EXPECT_LE(visibleTop(xlrLTC) + page()->form(xlrLTC)->height(), viewport().height()) << "wholly in view";
}

TEST_F(TimecodeScrolling, ASectionRequestedWhileShownScrollsAtOnceAnimated) {
    navigation.setRequestedTab(SettingsTab::timecode);
    open();
    navigation.setRequestedTimecodeSection(sdiHANCLTC);
    EXPECT_EQ(navigation.requestedTimecodeSection(), std::nullopt);
    auto* animation = bar().findChild<QPropertyAnimation*>();
    ASSERT_NE(animation, nullptr) << "scrolling without waiting for time to pass";
    EXPECT_EQ(animation->duration(), 250);
    const QEasingCurve curve = animation->easingCurve();
    EXPECT_LT(curve.valueForProgress(0.2), 0.2) << "eases in";
    EXPECT_NEAR(curve.valueForProgress(0.5), 0.5, 0.01);
    EXPECT_GT(curve.valueForProgress(0.8), 0.8) << "eases out";

    EXPECT_TRUE(QTest::qWaitFor([&] { return scrolledTo(sdiHANCLTC); }));
    EXPECT_GT(bar().value(), 0);
    QGroupBox* last = page()->form(sdiHANCLTC);
    EXPECT_GE(visibleTop(sdiHANCLTC), 0);
    EXPECT_LE(visibleTop(sdiHANCLTC) + last->height(), viewport().height()) << "the last form is wholly in view";

    // Back to the first: a request is taken each time it is made.
    navigation.setRequestedTimecodeSection(sdiATC);
    EXPECT_TRUE(QTest::qWaitFor([&] { return scrolledTo(sdiATC); }));
    EXPECT_EQ(visibleTop(sdiATC), 0);
}

TEST_F(TimecodeScrolling, AppearingWithoutARequestScrollsNowhere) {
    navigation.setRequestedTab(SettingsTab::timecode);
    open();
    EXPECT_EQ(time.pendingTasks(), 0u);
    time.advance(1s);
    QTest::qWait(300);
    EXPECT_EQ(bar().value(), 0);
    EXPECT_EQ(bar().findChild<QPropertyAnimation*>(), nullptr);
}

// The delayed scroll outlives nothing: the page may go before its 0.15 s are up.
TEST_F(TimecodeScrolling, APageGoneBeforeItsDelayedScrollIsLeftAlone) {
    navigation.setRequestedTimecodeSection(sdiHANCLTC);
    navigation.setRequestedTab(SettingsTab::timecode);
    open();
    view->select(SettingsTab::general);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    time.advance(150ms);
    EXPECT_EQ(bar().value(), 0);
    EXPECT_EQ(bar().findChild<QPropertyAnimation*>(), nullptr);
}

TEST_F(TimecodeScrolling, Screenshot) {
    if (qEnvironmentVariableIsEmpty("ORVELO_SCREENSHOT_DIR")) GTEST_SKIP() << "ORVELO_SCREENSHOT_DIR is not set";
    navigation.setAttachedDeviceName(QStringLiteral("DeckLink Duo 2"));
    navigation.setDeviceSupportsLTCBNC(false);
    settings.outputLTC.set(true);
    navigation.setRequestedTab(SettingsTab::timecode);
    open();
    const QString folder = qEnvironmentVariable("ORVELO_SCREENSHOT_DIR") + QLatin1Char('/');
    for (const auto& [scale, name] : {std::pair{UIFontScale::x1, "1.0"}, std::pair{UIFontScale::x1_25, "1.25"}}) {
        settings.uiFontScale.set(scale);
        QTest::qWait(100);
        test::saveScreenshotIfAsked(*view, QStringLiteral("timecode-window-") + QLatin1String(name));
        EXPECT_TRUE(page()->parentWidget()->grab().save(folder + QStringLiteral("timecode-panel-") +
                                                        QLatin1String(name) + QStringLiteral(".png")));
    }
}

}  // namespace
}  // namespace orvelo
