// The web-page sheet: what typing shows on its status line and whether it can be added,
// the ways it commits (button, Return in either field) and closes without committing, its
// two modes, the modifier that opens and closes it with the view state's target, and the
// column's "Add Web Page…" that adds a row through it.

#include "../../remote/Screenshots.h"
#include "AnsweringPicker.h"
#include "ColumnWorld.h"
#include "RecordingTriggerSheet.h"
#include "RecordingWebPageSheet.h"
#include "StandInDesktops.h"
#include "log/Log.h"
#include "mainwindow/playlist/DesktopServices.h"
#include "mainwindow/playlist/InfoPanelWidgets.h"
#include "mainwindow/playlist/PlaylistEditing.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "mainwindow/playlist/WebPageEditModifier.h"
#include "mainwindow/playlist/WebPageEditorView.h"
#include "ui/ConfirmationPresenter.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"
#include "ui/Tone.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace orvelo;
using namespace std::chrono_literals;

namespace {

struct Commit {
    WebPageEditTarget target;
    QString urlString;
    QString name;
};

WebPageEditTarget addTarget() {
    WebPageEditTarget target;
    target.mode = WebPageEditTarget::Add{};
    return target;
}

WebPageEditTarget editTarget(const QString& urlString, const QString& name) {
    WebPageEditTarget target;
    target.mode = WebPageEditTarget::Edit{QUuid::createUuid()};
    target.urlString = urlString;
    target.name = name;
    return target;
}

QColor statusColour(const WebPageEditorView& sheet) {
    return sheet.statusLabel()->palette().color(QPalette::WindowText);
}

class WebPageSheet : public testing::Test {
protected:
    // As the application looks: the dark palette its status colours are chosen for.
    WebPageSheet() { applyDarkAppearance(*qApp); }

    // A sheet over a window, as the main window shows it.
    WebPageEditorView& open(const WebPageEditTarget& target, UIFontScale scale = UIFontScale::x1) {
        appFontScale(&window, scale);
        window.resize(700, 500);
        window.show();
        sheet = new WebPageEditorView(
            target,
            [this](const WebPageEditTarget& committed, const QString& url, const QString& name) {
                commits.push_back({committed, url, name});
            },
            &window);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        return *sheet;
    }
    void typeAddress(const QString& text) {
        sheet->urlField()->clear();
        QTest::keyClicks(sheet->urlField(), text);
    }
    bool closed() const { return sheet.isNull() || !sheet->isVisible(); }

    QWidget window;
    QPointer<WebPageEditorView> sheet;
    std::vector<Commit> commits;
};

TEST_F(WebPageSheet, OpensToAddWithAnEmptyFocusedAddressAndNothingToAdd) {
    WebPageEditorView& shown = open(addTarget());
    EXPECT_EQ(shown.windowModality(), Qt::WindowModal);
    EXPECT_EQ(shown.width(), 420);
    EXPECT_EQ(shown.titleLabel()->text(), "Add Web Page");
    EXPECT_EQ(shown.urlField()->text(), "");
    EXPECT_EQ(shown.urlField()->placeholderText(), "example.com");
    EXPECT_EQ(shown.nameField()->placeholderText(), "Name (optional)");
    EXPECT_TRUE(shown.urlField()->hasFocus());
    EXPECT_EQ(shown.statusLabel()->text(), "Page audio is muted.");
    EXPECT_EQ(shown.commitButton()->text(), "Add");
    EXPECT_TRUE(shown.commitButton()->isDefault());
    EXPECT_FALSE(shown.commitButton()->isEnabled());
    EXPECT_EQ(shown.cancelButton()->text(), "Cancel");

    for (QLineEdit* field : {shown.urlField(), shown.nameField()}) {
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(commits.empty());
        EXPECT_FALSE(closed()) << "Return with nothing to add leaves the sheet open";
    }
}

TEST_F(WebPageSheet, StatusLineAndButtonFollowWhatIsTyped) {
    enum class Look { muted, hint, address };
    struct Case {
        QString typed;
        Look look;
        QString shown;  // the address on the status line
    };
    const QString hint = "Enter a web address, like example.com.";
    const Case cases[] = {
        {"", Look::muted, {}},
        {"   ", Look::muted, {}},
        {"two words", Look::hint, {}},
        {"ftp://files.example.org", Look::hint, {}},
        {"example.org", Look::address, "https://example.org"},
        {"  news.example.com/live?x=1 ", Look::address, "https://news.example.com/live?x=1"},
        {"studio.local:8080/cue", Look::address, "http://studio.local:8080/cue"},
        // Credentials are stored with the address but never shown.
        {"https://operator:s3cret@example.org/board", Look::address, "https://operator:***@example.org/board"},
        {"https://operator@example.org/", Look::address, "https://***@example.org/"},
    };
    WebPageEditorView& shown = open(addTarget());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeAddress(c.typed);
        EXPECT_EQ(shown.hasEntry(), c.look != Look::muted);
        EXPECT_EQ(shown.commitButton()->isEnabled(), c.look == Look::address);
        switch (c.look) {
        case Look::muted:
            EXPECT_EQ(shown.statusLabel()->text(), "Page audio is muted.");
            EXPECT_EQ(statusColour(shown), toneColor(Tone::secondary));
            break;
        case Look::hint:
            EXPECT_EQ(shown.statusLabel()->text(), hint);
            EXPECT_EQ(statusColour(shown), toneColor(Tone::red));
            break;
        case Look::address:
            EXPECT_EQ(shown.statusLabel()->text(), c.shown);
            EXPECT_EQ(statusColour(shown), toneColor(Tone::secondary));
            break;
        }
    }
}

TEST_F(WebPageSheet, ALongAddressStaysOnOneLineShortenedInTheMiddle) {
    WebPageEditorView& shown = open(addTarget());
    const QString path = QString(300, QLatin1Char('a'));
    typeAddress("example.org/" + path + "/end");
    QApplication::processEvents();
    const QString seen = shown.statusLabel()->shownText();
    EXPECT_TRUE(seen.startsWith("https://example.org/")) << seen.toStdString();
    EXPECT_TRUE(seen.endsWith("/end")) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QChar(0x2026)));
    EXPECT_EQ(shown.width(), 420) << "the sheet does not grow";
}

TEST_F(WebPageSheet, CommitsTheNormalisedAddressAndTrimmedNameByButtonOrReturn) {
    enum class Way { button, returnInAddress, returnInName };
    struct Case {
        Way way;
        QString typed;
        QString name;
        QString committedURL;
        QString committedName;
    };
    const Case cases[] = {
        {Way::button, "example.org", "  Scores  ", "https://example.org", "Scores"},
        {Way::returnInAddress, "example.org", "Scores", "https://example.org", "Scores"},
        {Way::returnInName, "example.org", "Scores", "https://example.org", "Scores"},
        {Way::returnInName, "example.org", "   ", "https://example.org", ""},
        // The row gets the whole address, password included.
        {Way::button, "http://operator:s3cret@studio.local/cue", "", "http://operator:s3cret@studio.local/cue", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " / " + c.name.toStdString());
        commits.clear();
        const WebPageEditTarget target = addTarget();
        WebPageEditorView& shown = open(target);
        typeAddress(c.typed);
        QTest::keyClicks(shown.nameField(), c.name);
        switch (c.way) {
        case Way::button: QTest::mouseClick(shown.commitButton(), Qt::LeftButton); break;
        case Way::returnInAddress: QTest::keyClick(shown.urlField(), Qt::Key_Return); break;
        case Way::returnInName: QTest::keyClick(shown.nameField(), Qt::Key_Return); break;
        }
        ASSERT_EQ(commits.size(), 1u) << "one commit, whatever answers Return";
        EXPECT_EQ(commits[0].target, target);
        EXPECT_EQ(commits[0].urlString, c.committedURL);
        EXPECT_EQ(commits[0].name, c.committedName);
        EXPECT_TRUE(closed());
    }
}

TEST_F(WebPageSheet, OpensToEditWithTheRowsValuesReadyToSave) {
    const WebPageEditTarget target = editTarget("https://example.org/scores", "Scoreboard");
    WebPageEditorView& shown = open(target);
    EXPECT_EQ(shown.titleLabel()->text(), "Edit Web Page");
    EXPECT_EQ(shown.windowTitle(), "Edit Web Page");
    EXPECT_EQ(shown.urlField()->text(), "https://example.org/scores");
    EXPECT_EQ(shown.nameField()->text(), "Scoreboard");
    EXPECT_TRUE(shown.urlField()->hasFocus());
    EXPECT_EQ(shown.statusLabel()->text(), "https://example.org/scores");
    EXPECT_EQ(shown.commitButton()->text(), "Save");
    EXPECT_TRUE(shown.commitButton()->isEnabled()) << "a stored address is valid at once";
    shown.commit();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].target, target);
    EXPECT_EQ(commits[0].name, "Scoreboard");

    // A stored address that is no longer acceptable waits for a fix.
    WebPageEditorView& broken = open(editTarget("not an address", ""));
    EXPECT_FALSE(broken.commitButton()->isEnabled());
    EXPECT_EQ(broken.statusLabel()->text(), "Enter a web address, like example.com.");
    broken.commit();
    EXPECT_EQ(commits.size(), 1u);
    EXPECT_FALSE(closed());
}

TEST_F(WebPageSheet, EscapeAndCancelCloseWithoutCommitting) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        WebPageEditorView& shown = open(editTarget("https://example.org/", "Board"));
        typeAddress("example.net");
        if (escape) {
            QTest::keyClick(shown.nameField(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(shown.cancelButton(), Qt::LeftButton);
        }
        EXPECT_TRUE(closed());
        EXPECT_TRUE(commits.empty());
    }
}

// The text styles follow the interface scale; with a screenshot folder given, the sheet's
// pictures at both scales are saved there.
TEST_F(WebPageSheet, TextFollowsTheInterfaceScale) {
    struct Shot {
        WebPageEditTarget target;
        QString typed;
        QString name;
    };
    const Shot shots[] = {
        {addTarget(), "", "add-empty"},
        {addTarget(), "news.example.com/live/scoreboard", "add-valid"},
        {addTarget(), "two words", "add-invalid"},
        {editTarget("https://operator:s3cret@example.org/board", "Scoreboard"), {}, "edit"},
    };
    for (const UIFontScale scale : {UIFontScale::x1, UIFontScale::x1_25}) {
        const double factor = scaleFactor(scale);
        for (const Shot& shot : shots) {
            SCOPED_TRACE(shot.name.toStdString() + " at " + std::to_string(factor));
            WebPageEditorView& shown = open(shot.target, scale);
            const auto styled = [factor](TextStyle style) {
                return ScaledStyleFont{factor, style, std::nullopt, std::nullopt}.resolved();
            };
            if (!shot.typed.isEmpty()) QTest::keyClicks(shown.urlField(), shot.typed);
            EXPECT_EQ(shown.titleLabel()->font(), styled(TextStyle::headline));
            EXPECT_EQ(shown.urlField()->font(), styled(TextStyle::body));
            EXPECT_EQ(shown.nameField()->font(), styled(TextStyle::body));
            EXPECT_EQ(shown.statusLabel()->font(), styled(TextStyle::caption));
            EXPECT_EQ(shown.width(), 420);
            const QString suffix = scale == UIFontScale::x1 ? QString() : QStringLiteral("-125");
            test::saveScreenshotIfAsked(shown, "web-page-sheet-" + shot.name + suffix);
            shown.reject();
        }
    }
}

TEST(WebPageEditModifier, FollowsTheViewStatesTargetAndClearsItWhenTheSheetCloses) {
    test::ColumnWorld world;
    test::RecordingWebPageSheet presenter;
    std::vector<QString> committed;
    WebPageEditModifier modifier(
        world.state, presenter,
        [&](const WebPageEditTarget&, const QString& url, const QString&) { committed.push_back(url); });
    const WebPageEditTarget first = addTarget();
    const WebPageEditTarget second = editTarget("https://example.org/", "");

    world.state.setWebPageEditTarget(first);
    world.state.setWebPageEditTarget(first);
    ASSERT_EQ(presenter.opened.size(), 1u) << "the same target's sheet is already open";
    presenter.commit(first, "https://example.org", "");
    EXPECT_EQ(committed, std::vector<QString>{"https://example.org"})
        << "the sheet commits through the modifier's action";

    world.state.setWebPageEditTarget(second);
    EXPECT_EQ(presenter.dismissals, 1);
    ASSERT_EQ(presenter.opened.size(), 2u);
    EXPECT_EQ(presenter.opened[1], second);
    EXPECT_EQ(world.state.webPageEditTarget(), second) << "the first sheet's close does not clear the second";

    std::exchange(presenter.close, nullptr)();
    EXPECT_FALSE(world.state.webPageEditTarget()) << "closing the sheet clears the target";

    world.state.setWebPageEditTarget(first);
    ASSERT_EQ(presenter.opened.size(), 3u) << "the same target opens again once closed";
    world.state.setWebPageEditTarget(std::nullopt);
    EXPECT_EQ(presenter.dismissals, 2) << "clearing the target closes the sheet";
    EXPECT_EQ(presenter.opened.size(), 3u);
}

class NoConfirmation final : public ConfirmationPresenter {
public:
    void confirm(const ConfirmationRequest&, std::function<void(bool)>) override {}
};

QAction* actionNamed(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

// The column as the window wires it: "Add Web Page…" is the area menu's last entry, opens
// the real sheet over the window to add at the end, and its commit adds and loads the row.
TEST(AddWebPageFromTheColumn, TheAreaMenuOpensTheSheetToAddARow) {
    test::ColumnWorld world;
    test::AnsweringPicker picker;
    NoConfirmation confirmation;
    test::NoDesktop desktop;
    test::RecordingTriggerSheet triggerSheet;
    QWidget window;
    window.resize(500, 600);
    PlaylistSidebar sidebar{world.services(), picker, &window};
    sidebar.resize(480, 580);
    window.show();
    {
        std::unique_ptr<QMenu> menu(sidebar.createAreaContextMenu(nullptr));
        ASSERT_EQ(menu->actions().size(), 3);
        QAction* add = menu->actions().last();
        EXPECT_EQ(add->text(), QString::fromUtf8("Add Web Page\u2026"));
        EXPECT_FALSE(add->isEnabled()) << "no sheet to answer it yet";
        EXPECT_EQ(add->toolTip(), "Not available yet.");
    }

    WebPageEditorDialogPresenter sheets{&window};
    RowMenuActions actions;
    actions.webPageSheet = &sheets;
    PlaylistEditing editing{world.services(), sidebar, confirmation, triggerSheet, desktop, actions};
    std::unique_ptr<QMenu> menu(sidebar.createAreaContextMenu(nullptr));
    QAction* add = actionNamed(*menu, QString::fromUtf8("Add Web Page\u2026"));
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isEnabled());

    // Escape adds nothing and forgets the target.
    add->trigger();
    QPointer<WebPageEditorView> sheet = sheets.openSheet();
    ASSERT_FALSE(sheet.isNull());
    ASSERT_TRUE(world.state.webPageEditTarget());
    EXPECT_EQ(world.state.webPageEditTarget()->mode,
              (std::variant<WebPageEditTarget::Add, WebPageEditTarget::Edit>(WebPageEditTarget::Add{})));
    QTest::keyClick(sheet->urlField(), Qt::Key_Escape);
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_FALSE(world.state.webPageEditTarget());
    EXPECT_TRUE(world.playlist.items().isEmpty());

    add->trigger();
    sheet = sheets.openSheet();
    ASSERT_FALSE(sheet.isNull());
    EXPECT_EQ(sheet->titleLabel()->text(), "Add Web Page");
    EXPECT_EQ(sheet->urlField()->text(), "");
    log::Recorder recorder;
    QTest::keyClicks(sheet->urlField(), "https://operator:s3cret@example.org/board");
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    ASSERT_EQ(world.playlist.items().size(), 1);
    const PlaylistItem& row = world.playlist.items()[0];
    EXPECT_EQ(row.kind, PlaylistItemKind::web);
    EXPECT_EQ(row.webURLString, "https://operator:s3cret@example.org/board");
    EXPECT_EQ(row.displayName, "example.org");
    EXPECT_EQ(world.undoStack.undoText(), "Add Web Page");
    EXPECT_TRUE(world.project.hasUnsavedChanges());
    EXPECT_TRUE(recorder.contains("[WEB] added web page row: https://operator:***@example.org/board"));
    EXPECT_FALSE(recorder.contains("s3cret")) << "the password stays out of the log";
    EXPECT_EQ(world.playlist.selectedIndex(), 0);
    world.time.advance(100ms);
    EXPECT_TRUE(world.transportCalls.contains("load(false)")) << "the first row of an empty playlist loads";
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_FALSE(world.state.webPageEditTarget());
}

}  // namespace
