// The inline rename field and the focus dismisser, driven by real clicks and keys through
// the window, as the operator's mouse and keyboard reach them.
#include "ui/EditableNameField.h"
#include "ui/GlobalFocusDismisser.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelo {
namespace {

// A press and release at a widget's centre, delivered to its window as the platform does.
void clickAt(QWidget* widget, QPoint at = {}) {
    QWidget* window = widget->window();
    // A null point is (0, 0), so passing a widget's top-left corner explicitly still clicks its
    // centre. The result is in window coordinates, as the click below goes to the window.
    const QPoint position = widget->mapTo(window, at.isNull() ? widget->rect().center() : at);
    // The window handle exists once the window has been created natively, so the fixtures show
    // their window before a click. Sending the press there lets Qt find the widget under the point
    // and move the focus as for a real click.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, position);
}

class NameFieldTest : public ::testing::Test {
protected:
    NameFieldTest() {
        auto* layout = new QVBoxLayout(&window);
        field = new EditableNameField("Opening.mov", "Opening", &window);
        otherField = new QLineEdit(&window);
        button = new QPushButton("Play", &window);
        blank = new QWidget(&window);
        blank->setMinimumHeight(80);
        layout->addWidget(field);
        layout->addWidget(otherField);
        layout->addWidget(button);
        layout->addWidget(blank);
        window.resize(400, 300);
        window.show();
        // Widgets get keyboard focus only in an active window. EXPECT is used because the ASSERT
        // macros return from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The editor must really hold the focus before a test goes on, or a later loss of focus would
    // have nothing to end. A failed ASSERT leaves this helper only, not the test that called it.
    void startEditing() {
        clickAt(field->pencilButton());
        ASSERT_TRUE(field->isEditing());
        QTRY_VERIFY(field->editor()->hasFocus());
    }

    // Owns the widgets below as their parent and deletes them with itself, so the fixture needs no
    // clean-up.
    QWidget window;
    EditableNameField* field;
    QLineEdit* otherField;
    QPushButton* button;
    QWidget* blank;
};

TEST_F(NameFieldTest, ThePencilStartsAnEditFromTheNameAndReturnCommitsTheDraft) {
    QSignalSpy commit(field, &EditableNameField::commit);
    QSignalSpy editing(field, &EditableNameField::editingChanged);
    EXPECT_EQ(field->pencilButton()->toolTip(), "Rename clip");
    startEditing();
    EXPECT_EQ(field->editor()->text(), "Opening.mov");

    // With the whole name selected, typing replaces it; otherwise the keys would add to
    // "Opening.mov".
    field->editor()->selectAll();
    QTest::keyClicks(field->editor(), "Walk-in");
    QTest::keyClick(field->editor(), Qt::Key_Return);
    QCoreApplication::processEvents();

    ASSERT_EQ(commit.count(), 1);
    EXPECT_EQ(commit[0][0].toString(), "Walk-in");
    EXPECT_FALSE(field->isEditing());
    // One signal for the start of the edit and one for its end; the second carries false.
    ASSERT_EQ(editing.count(), 2);
    EXPECT_FALSE(editing[1][0].toBool());
    // The owner sets the new name; the field does not rename itself.
    EXPECT_EQ(field->text(), "Opening.mov");
}

TEST_F(NameFieldTest, EscapeDropsTheDraftWithoutCommitting) {
    QSignalSpy commit(field, &EditableNameField::commit);
    startEditing();
    QTest::keyClicks(field->editor(), "xyz");
    QTest::keyClick(field->editor(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Losing the focus commits in this field, so a count of zero also shows that closing the
    // editor by Escape is not taken for that.
    EXPECT_EQ(commit.count(), 0);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->text(), "Opening.mov");
}

TEST_F(NameFieldTest, AnEmptyDraftIsCommittedAsIs) {
    QSignalSpy commit(field, &EditableNameField::commit);
    startEditing();
    field->editor()->clear();
    QTest::keyClick(field->editor(), Qt::Key_Return);
    ASSERT_EQ(commit.count(), 1);
    // The field neither drops an empty draft nor puts the old name back; whoever listens to the
    // signal has to deal with an empty name.
    EXPECT_EQ(commit[0][0].toString(), "");
}

TEST_F(NameFieldTest, ClicksOutsideCommitOnceAndClicksInsideKeepEditing) {
    // The editor is fetched once, before an edit has begun, and clicked in a later one, so the
    // field must keep the same editor object.
    const struct {
        const char* where;
        QWidget* target;
        bool commits;
    } cases[] = {
        {"inside the text being edited", field->editor(), false},
        {"on an empty area", blank, true},
        {"on a button", button, true},
        {"on another text field", otherField, true},
    };
    for (const auto& [where, target, commits] : cases) {
        SCOPED_TRACE(where);
        startEditing();
        QTest::keyClicks(field->editor(), "!");
        // Made anew in each round, so its count starts at zero.
        QSignalSpy commit(field, &EditableNameField::commit);
        QSignalSpy buttonClicked(button, &QPushButton::clicked);
        clickAt(target);
        // A click on another field may end the edit both as an outside click and as a loss of
        // focus. The wait gives a second commit time to show up.
        QTest::qWait(20);
        EXPECT_EQ(commit.count(), commits ? 1 : 0);
        EXPECT_EQ(field->isEditing(), !commits);
        if (commits) {
            // Nobody sets the committed name on the field, so each round starts from "Opening.mov"
            // again and the marks do not pile up.
            EXPECT_EQ(commit[0][0].toString(), "Opening.mov!");
        }
        if (target == button) {
            EXPECT_EQ(buttonClicked.count(), 1) << "the click must reach the button";
        }
        // Only the click inside leaves the edit open; it is closed here so that the next round can
        // start from the pencil.
        if (field->isEditing()) {
            QTest::keyClick(field->editor(), Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
    }
}

TEST_F(NameFieldTest, MovingTheFocusAwayCommits) {
    QSignalSpy commit(field, &EditableNameField::commit);
    startEditing();
    otherField->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(commit.count(), 1);
    EXPECT_FALSE(field->isEditing());
}

class DismisserTest : public ::testing::Test {
protected:
    DismisserTest() {
        // Runs for each test of this fixture, which relies on a repeated install keeping the
        // monitor that is already there.
        GlobalFocusDismisser::install();
        auto* layout = new QVBoxLayout(&window);
        text = new QLineEdit(&window);
        otherText = new QLineEdit(&window);
        button = new QPushButton("Apply", &window);
        blank = new QWidget(&window);
        blank->setMinimumHeight(80);
        layout->addWidget(text);
        layout->addWidget(otherText);
        layout->addWidget(button);
        layout->addWidget(blank);
        window.resize(300, 240);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    QLineEdit* text;
    QLineEdit* otherText;
    QPushButton* button;
    QWidget* blank;
};

TEST_F(DismisserTest, InstallingTwiceKeepsOneMonitor) {
    const auto* first = GlobalFocusDismisser::monitor();
    GlobalFocusDismisser::install();
    EXPECT_EQ(GlobalFocusDismisser::monitor(), first);
    // Two null pointers would also compare equal above.
    EXPECT_NE(first, nullptr);
}

TEST_F(DismisserTest, AClickOnAnEmptyAreaEndsTheEditAndKeepsTheText) {
    clickAt(text);
    QTest::keyClicks(text, "Stage left");
    ASSERT_TRUE(text->hasFocus());
    // A plain QWidget takes no focus on a click, so without the dismisser the text field would
    // keep it.
    clickAt(blank);
    QTRY_VERIFY(!text->hasFocus());
    EXPECT_EQ(text->text(), "Stage left");
}

TEST_F(DismisserTest, AClickOnAButtonEndsTheEditAndStillReachesTheButton) {
    QSignalSpy clicked(button, &QPushButton::clicked);
    clickAt(text);
    clickAt(button);
    QTRY_VERIFY(!text->hasFocus());
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(DismisserTest, AClickOnAnotherTextControlMovesTheEditThere) {
    clickAt(text);
    clickAt(otherText);
    // A fixed wait rather than a retry: a retry would pass as soon as the focus arrived and miss a
    // late clearing that takes it away again.
    QTest::qWait(20);
    EXPECT_TRUE(otherText->hasFocus());
}

TEST_F(DismisserTest, WithoutTextBeingEditedAClickIsPassedOnUntouched) {
    button->setFocus();
    QSignalSpy clicked(button, &QPushButton::clicked);
    clickAt(blank);
    clickAt(button);
    QTest::qWait(20);
    // The click on the blank area must not clear a focus that is not in a text control.
    EXPECT_TRUE(button->hasFocus());
    EXPECT_EQ(clicked.count(), 1);
}

}  // namespace
}  // namespace orvelo
