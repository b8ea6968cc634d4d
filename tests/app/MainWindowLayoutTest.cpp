// The main window's preview column laid out at the window's default size and at a large one,
// at both interface scales, empty and with a real clip cued: no visible control lies over
// another one beside it, none sticks out of the view that holds it, and what each control of
// the transport and lower panels draws stays inside its own place; also under a following
// Backup's mirror lock, with the mirror-mode banner above it all; and the column's area menu
// opens the web-page sheet over the window. With ORVELO_SCREENSHOT_DIR set the window is
// kept there as a picture of each case, the sheet too (see scripts/screenshot-column).

#include "app/BrennascopeApp.h"
#include "mainwindow/ContentView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/TransportControllers.h"
#include "mainwindow/column/PreviewColumn.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "mainwindow/playlist/WebPageEditorView.h"
#include "mainwindow/transport/ActivationController.h"
#include "mainwindow/transport/TransportPanel.h"
#include "mainwindow/window/WindowController.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"
#include "settingsui/SettingsView.h"
#include "sync/SyncEngine.h"
#include "syncui/MirrorModeBanner.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"
#include "ui/WindowPlacement.h"

#include "../player/SimulatedCardRig.h"
#include "../remote/Screenshots.h"
#include "ManualTime.h"
#include "SyncPairingOfRole.h"
#include "TestAppServices.h"

#include <gtest/gtest.h>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace orvelo {
namespace {

struct LayoutCase {
    const char* name;
    QSize window;
    UIFontScale scale;
};

QString describe(const QWidget* widget, const QWidget* window) {
    const QRect mapped(widget->mapTo(window, QPoint()), widget->size());
    QString name = QString::fromUtf8(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) name += u'#' + widget->objectName();
    if (!widget->toolTip().isEmpty()) name += QStringLiteral(" \"") + widget->toolTip().left(24) + u'"';
    return name +
           QStringLiteral(" at %1,%2 %3×%4").arg(mapped.x()).arg(mapped.y()).arg(mapped.width()).arg(mapped.height());
}

QList<QWidget*> shownChildren(const QWidget* parent) {
    QList<QWidget*> shown;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && child->isVisible() && !child->size().isEmpty()) shown.append(child);
    }
    return shown;
}

// A layer that is drawn over its sibling on purpose: the moving playhead over the scrub bar.
bool isOverlay(const QWidget* widget) { return widget->testAttribute(Qt::WA_TransparentForMouseEvents); }

// Every visible control under `root` that covers a sibling or leaves its parent's rectangle.
QStringList layoutFaults(const QWidget* root, const QWidget* window) {
    QStringList faults;
    QList<const QWidget*> parents{root};
    for (const QWidget* widget : root->findChildren<QWidget*>()) parents.append(widget);
    for (const QWidget* parent : parents) {
        if (!parent->isVisible()) continue;
        // A scroll area's content is larger than its viewport by design.
        if (qobject_cast<const QAbstractScrollArea*>(parent->parentWidget())) continue;
        const QList<QWidget*> shown = shownChildren(parent);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (!parent->rect().contains(shown[i]->geometry()))
                faults << describe(shown[i], window) + QStringLiteral(" sticks out of ") + describe(parent, window);
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                if (isOverlay(shown[i]) || isOverlay(shown[j])) continue;
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    faults << describe(shown[i], window) + QStringLiteral(" overlaps ") + describe(shown[j], window);
            }
        }
    }
    return faults;
}

// Every visible control under `group` whose picture lands outside its own rectangle: the
// group is drawn with and without the control (its place kept), and every pixel that differs
// must lie inside that place. A control drawn at the wrong offset shows up over its neighbours.
QStringList misplacedDrawings(QWidget* group, const QWidget* window) {
    QStringList faults;
    const QImage drawn = group->grab().toImage();
    for (QWidget* control : group->findChildren<QWidget*>()) {
        if (!control->isVisible() || control->size().isEmpty()) continue;
        const QRect place(control->mapTo(group, QPoint()), control->size());
        QSizePolicy policy = control->sizePolicy();
        const bool retained = policy.retainSizeWhenHidden();
        policy.setRetainSizeWhenHidden(true);
        control->setSizePolicy(policy);
        control->hide();
        const QImage without = group->grab().toImage();
        control->show();
        policy.setRetainSizeWhenHidden(retained);
        control->setSizePolicy(policy);
        QRect outside;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixel(x, y) != without.pixel(x, y) && !place.contains(x, y)) outside |= QRect(x, y, 1, 1);
        if (!outside.isEmpty())
            faults << describe(control, window) +
                          QStringLiteral(" draws outside its place, at %1,%2 %3×%4 of the group")
                              .arg(outside.x())
                              .arg(outside.y())
                              .arg(outside.width())
                              .arg(outside.height());
    }
    return faults;
}

class MainWindowLayout : public testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override {
        services.settings.uiFontScale.set(GetParam().scale);
        app.buildMainWindow();
        app.showMainWindow();
        applyDarkAppearance(*qApp);
        window().resize(GetParam().window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        settle();
    }

    MainWindow& window() { return *app.mainWindow(); }
    PreviewColumn& column() { return *window().contentView()->previewColumn(); }
    WindowController& controller() { return *app.windowController(); }

    void settle() {
        for (int turn = 0; turn < 5; ++turn) QApplication::processEvents();
    }

    void cueClip() {
        const QString clip = QString::fromStdString(test::numberedClipWithTimecode(2));
        controller().playlist().setItems({PlaylistItem(QUrl::fromLocalFile(clip))});
        controller().transport().activation->handleDoubleClick(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.videoPlayer()->isFileLoaded(); }, 10'000));
        settle();
    }

    void expectNothingOverlaps(const char* moment) {
        SCOPED_TRACE(moment);
        const QStringList faults = layoutFaults(&column(), &window());
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        const QStringList misplaced = misplacedDrawings(column().controlGroup(), &window());
        EXPECT_TRUE(misplaced.isEmpty()) << misplaced.join(u'\n').toStdString();
        test::saveScreenshotIfAsked(window(), QStringLiteral("main-window-%1-%2").arg(GetParam().name, moment));
    }

    test::ManualTime time;
    test::TestAppServices services;
    BrennascopeApp app{services.services()};
};

TEST_P(MainWindowLayout, NoControlOfThePreviewColumnLiesOverAnother) {
    ASSERT_NE(window().contentView()->transportPanel(), nullptr);
    expectNothingOverlaps("empty");
    cueClip();
    expectNothingOverlaps("cued");

    // A Backup that follows its Primary: the mirror lock dims the whole group once more.
    controller().syncEngine().setPairing(test::pairingOfRole(SyncRole::backup));
    controller().syncEngine().setLinkState(SyncLinkState::connected);
    services.settings.syncEnabled.set(true);
    ASSERT_FALSE(column().controlGroup()->isEnabled());
    settle();
    expectNothingOverlaps("locked");

    // The mirror-mode banner says so, across the top above everything else.
    ContentView& content = *window().contentView();
    const MirrorModeBanner& banner = *content.mirrorBanner();
    ASSERT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(banner.width(), content.width());
    EXPECT_GT(content.playlistSidebar()->geometry().top(), banner.geometry().bottom());
    EXPECT_GT(column().geometry().top(), banner.geometry().bottom());
}

// The window's column offers "Add Web Page…", and the sheet it opens sits over the window.
TEST_P(MainWindowLayout, TheAreaMenuOpensTheWebPageSheetOverTheWindow) {
    ContentView& content = *window().contentView();
    std::unique_ptr<QMenu> menu(content.playlistSidebar()->createAreaContextMenu(nullptr));
    QAction* add = menu->actions().last();
    ASSERT_EQ(add->text(), QStringLiteral("Add Web Page…"));
    ASSERT_TRUE(add->isEnabled());
    add->trigger();
    QPointer<WebPageEditorView> sheet;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (WebPageEditorView* open : window().findChildren<WebPageEditorView*>())
            if (open->isVisible()) sheet = open;
        return !sheet.isNull();
    }));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(
        sheet->titleLabel()->font(),
        (ScaledStyleFont{scaleFactor(GetParam().scale), TextStyle::headline, std::nullopt, std::nullopt}.resolved()));
    QTest::keyClicks(sheet->urlField(), QStringLiteral("news.example.com/live"));
    test::saveScreenshotIfAsked(*sheet, QStringLiteral("main-window-%1-web-page-sheet").arg(GetParam().name));
    QTest::keyClick(sheet->urlField(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull() || !sheet->isVisible(); }));
    EXPECT_FALSE(controller().state().webPageEditTarget());
    EXPECT_TRUE(controller().playlist().items().isEmpty());
}

// Opened at its stored scale (a relaunch), every text of the window is as large as after a
// change of the scale made while it is open: the lower panel, built after the window, too.
TEST_P(MainWindowLayout, EveryTextTakesTheScaleTheWindowOpensWith) {
    // Opened means polished: a busy machine may not have handed the newest views their font yet.
    settle();
    QList<std::pair<QPointer<QWidget>, QFont>> opened;
    for (QWidget* widget : window().findChildren<QWidget*>()) opened.append({widget, widget->font()});
    const UIFontScale launched = GetParam().scale;
    services.settings.uiFontScale.set(launched == UIFontScale::x1 ? UIFontScale::x1_25 : UIFontScale::x1);
    services.settings.uiFontScale.set(launched);
    settle();
    QStringList differing;
    for (const auto& [widget, font] : opened)
        if (widget && widget->font() != font)
            differing << describe(widget, &window()) + QStringLiteral(" opened at %1 points, %2 after a change")
                                                           .arg(designPointSize(font))
                                                           .arg(designPointSize(widget->font()));
    EXPECT_TRUE(differing.isEmpty()) << differing.join(u'\n').toStdString();
}

// The header's buttons are as wide as their texts, so the project's name beside them shows
// whole at scale 1 and mostly at 1.25, where the column keeps its narrowest width.
TEST_P(MainWindowLayout, TheProjectNameHasRoomBesideTheHeaderButtons) {
    QTemporaryDir folder;
    PlaylistManager& playlist = controller().playlist();
    ASSERT_TRUE(controller().project().saveProject(QStringLiteral("Spring Gala 2026"), playlist,
                                                   folder.filePath(QStringLiteral("Spring Gala 2026.orvelo"))));
    PlaylistSidebar& sidebar = *window().contentView()->playlistSidebar();
    const auto labelShowing = [&sidebar](const QString& text) -> QLabel* {
        for (QLabel* label : sidebar.findChildren<QLabel*>())
            if (label->text() == text && label->isVisible()) return label;
        return nullptr;
    };
    // The save's own bookkeeping lands first; the edit after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return labelShowing(QStringLiteral("(Spring Gala 2026)")) != nullptr; }));
    controller().project().setHasUnsavedChanges(true);
    QLabel* name = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (name = labelShowing(QStringLiteral("(Spring Gala 2026*)"))) != nullptr; }));
    settle();
    const int ideal = name->fontMetrics().horizontalAdvance(name->text());
    if (GetParam().scale == UIFontScale::x1)
        EXPECT_GE(name->width(), ideal);
    else
        EXPECT_GE(name->width(), ideal * 2 / 3);
    for (QPushButton* button : name->parentWidget()->findChildren<QPushButton*>()) {
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        EXPECT_GE(button->width(), text + 8) << button->text().toStdString();
        EXPECT_LE(button->width(), text + 24) << button->text().toStdString();
    }
}

// The Settings window opens inside the screen's free area, title bar included.
TEST_P(MainWindowLayout, TheSettingsWindowOpensInsideTheScreen) {
    app.showSettingsWindow();
    SettingsView& settings = *app.settingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    const QRect available = settings.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(settings.geometry().marginsAdded(kAssumedWindowFrame)))
        << settings.geometry().x() << "," << settings.geometry().y() << " " << settings.width() << "x"
        << settings.height() << " in " << available.width() << "x" << available.height();
    settings.close();
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainWindowLayout,
                         testing::Values(LayoutCase{"1280x900", QSize(1280, 900), UIFontScale::x1},
                                         LayoutCase{"1280x900-125", QSize(1280, 900), UIFontScale::x1_25},
                                         LayoutCase{"2560x1440", QSize(2560, 1440), UIFontScale::x1},
                                         LayoutCase{"2560x1440-125", QSize(2560, 1440), UIFontScale::x1_25}),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             QString name = QString::fromUtf8(info.param.name);
                             name.replace(u'-', u'_');
                             return name.toStdString();
                         });

}  // namespace
}  // namespace orvelo
