// The pairing question as the operator sees it: each way of answering gives one answer,
// a withdrawn or replaced question none, and the peer's name shows as plain text. With
// ORVELO_SCREENSHOT_DIR set the dialog is also written there as pairing-dialog.png.
#include "app/PairingConfirmationDialog.h"
#include "syncui/PairingCodeText.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <functional>
#include <optional>

namespace orvelo {
namespace {

const SyncPairingQuestion kQuestion{.peerName = QStringLiteral("Stage Left"), .code = QStringLiteral("123456")};

// A missing button is recorded as a failure with its text. The callers click the result directly,
// so the text must match exactly.
QAbstractButton* button(QMessageBox& box, const QString& text) {
    for (QAbstractButton* candidate : box.buttons())
        if (candidate->text() == text) return candidate;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// Joins the raw text of every label, markup included and with nothing in between. Tests therefore
// search it for fragments, and can tell an escaped name from a live tag.
QString shownText(QMessageBox& box) {
    QString text;
    for (const QLabel* label : box.findChildren<QLabel*>()) text += label->text();
    return text;
}

// Every answer the presenter gave, in order.
struct Answers {
    // The callback keeps a pointer to this object. Answers is local to a test while the dialog
    // belongs to the fixture, so a question has to be answered or withdrawn before its Answers
    // goes out of scope.
    SyncPairingPresenter::Answer record() {
        return [this](bool accepted) { given.push_back(accepted); };
    }
    // A list rather than a single flag, so that a second answer, or none, shows up.
    std::vector<bool> given;
};

class PairingDialog : public testing::Test {
protected:
    PairingDialog() {
        window.resize(800, 500);
        window.show();
    }

    // The box must exist as soon as ask returns. The reference is good only while the question is
    // open, so tests that close it hold a QPointer instead. EXPECT is used because ASSERT cannot
    // return from a function with a result.
    QMessageBox& asked(Answers& answers, const SyncPairingQuestion& question = kQuestion) {
        dialog.ask(question, answers.record());
        QMessageBox* box = dialog.openDialog();
        EXPECT_NE(box, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        return *box;
    }

    QMainWindow window;
    // Declared after the window it is given as parent, so it is destroyed before that window.
    PairingConfirmationDialog dialog{&window};
};

struct AnswerCase {
    const char* name;
    std::function<void(QMessageBox&)> act;
    bool accepted;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PairingDialogAnswers : public PairingDialog, public testing::WithParamInterface<AnswerCase> {};

TEST_P(PairingDialogAnswers, GiveOneAnswerAndClose) {
    Answers answers;
    QPointer<QMessageBox> box = &asked(answers);

    GetParam().act(*box);
    // The box may be deleted later through the event loop, so this waits for the QPointer to turn
    // null.
    QTRY_VERIFY(box.isNull());

    EXPECT_EQ(answers.given, std::vector<bool>{GetParam().accepted});
    // Withdrawing a question that has been answered must not add a second answer.
    dialog.withdraw();
    EXPECT_EQ(answers.given.size(), 1u);
}

// Pair is the one way to accept. Return gives false because the default button declines, so a
// stray key press cannot pair two machines. The names become test names, which allow no spaces.
INSTANTIATE_TEST_SUITE_P(
    Ways, PairingDialogAnswers,
    testing::Values(AnswerCase{"Pair", [](QMessageBox& box) { button(box, "Pair")->click(); }, true},
                    AnswerCase{"Decline", [](QMessageBox& box) { button(box, "Decline")->click(); }, false},
                    AnswerCase{"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
                    AnswerCase{"ReturnOnTheDefaultButton",
                               [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
                    AnswerCase{"ClosingTheWindow", [](QMessageBox& box) { box.close(); }, false}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST_F(PairingDialog, ShowsThePeerAndTheCodeGroupedOverTheWindow) {
    Answers answers;
    QMessageBox& box = asked(answers);

    EXPECT_EQ(box.windowTitle(), QStringLiteral("Pair with Stage Left?"));
    EXPECT_EQ(box.parentWidget(), &window);
    EXPECT_EQ(box.windowModality(), Qt::WindowModal);
    EXPECT_TRUE(shownText(box).contains(QStringLiteral("Check that Stage Left shows the same code")));
    // The angle brackets require the grouped code to be the entire content of its tag, with no
    // other digits or words beside it.
    EXPECT_TRUE(shownText(box).contains(QStringLiteral(">123 456<")));

    if (const QString folder = qEnvironmentVariable("ORVELO_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(box.grab().save(QDir(folder).filePath(QStringLiteral("pairing-dialog.png"))));
    }
    dialog.withdraw();
}

TEST_F(PairingDialog, SaysSoWhenPairingReplacesAPairingFileThatCannotBeRead) {
    // Both values are tried, so the warning must be absent from an ordinary question as well as
    // present when a file is replaced.
    for (const bool replaces : {false, true}) {
        SCOPED_TRACE(replaces);
        Answers answers;
        QMessageBox& box =
            asked(answers,
                  {.peerName = QStringLiteral("Stage Left"), .code = "123456", .replacesUnreadablePairing = replaces});
        EXPECT_EQ(
            shownText(box).contains(QStringLiteral("This machine's pairing file cannot be read: pairing replaces it.")),
            replaces);
        // Closes this round's question before its Answers is destroyed at the end of the loop
        // body.
        dialog.withdraw();
    }
}

TEST_F(PairingDialog, ShowsAPeerNameAsTextNotMarkup) {
    Answers answers;
    QMessageBox& box = asked(answers, {.peerName = QStringLiteral("<img src=x>Booth & Co"), .code = "000042"});

    EXPECT_EQ(box.windowTitle(), QStringLiteral("Pair with <img src=x>Booth & Co?"));
    // The title bar shows plain text, so the name stands there unchanged. The label is rich text,
    // so the name must arrive escaped, < as &lt; and & as &amp;, or it would be read as an image
    // tag.
    EXPECT_TRUE(shownText(box).contains(QStringLiteral("&lt;img src=x&gt;Booth &amp; Co")));
    EXPECT_FALSE(shownText(box).contains(QStringLiteral("<img")));
    dialog.withdraw();
}

TEST_F(PairingDialog, AWithdrawnQuestionClosesUnanswered) {
    Answers answers;
    QPointer<QMessageBox> box = &asked(answers);

    dialog.withdraw();
    QTRY_VERIFY(box.isNull());
    EXPECT_EQ(dialog.openDialog(), nullptr);
    EXPECT_TRUE(answers.given.empty());
    // A second withdrawal, with nothing open, must do nothing.
    dialog.withdraw();
}

TEST_F(PairingDialog, ASecondQuestionReplacesTheFirstWhichGoesUnanswered) {
    Answers first;
    Answers second;
    QPointer<QMessageBox> firstBox = &asked(first);
    // Asked while the first box is still open; the first must close by itself, without the test
    // touching it.
    QPointer<QMessageBox> secondBox = &asked(second, {.peerName = QStringLiteral("Stage Right"), .code = "654321"});

    QTRY_VERIFY(firstBox.isNull());
    EXPECT_EQ(secondBox->windowTitle(), QStringLiteral("Pair with Stage Right?"));
    button(*secondBox, "Pair")->click();

    // Checked after the second question was answered, so that answer must not have reached the
    // first callback either.
    EXPECT_TRUE(first.given.empty());
    EXPECT_EQ(second.given, std::vector<bool>{true});
}

TEST_F(PairingDialog, WithoutAWindowItStandsAlone) {
    PairingConfirmationDialog alone;
    Answers answers;
    alone.ask(kQuestion, answers.record());
    ASSERT_NE(alone.openDialog(), nullptr);
    EXPECT_EQ(alone.openDialog()->parentWidget(), nullptr);
    QPointer<QMessageBox> box = alone.openDialog();

    QTest::keyClick(box, Qt::Key_Escape);
    // The answer is expected during the key press itself, while the deletion of the box is waited
    // for afterwards.
    EXPECT_EQ(answers.given, std::vector<bool>{false});
    QTRY_VERIFY(box.isNull());
}

TEST(PairingCode, GroupsSixDigitsInThrees) {
    EXPECT_EQ(groupedPairingCode(QStringLiteral("123456")), QStringLiteral("123 456"));
    // Text that is not six characters long comes back unchanged, without a space.
    EXPECT_EQ(groupedPairingCode(QStringLiteral("12345")), QStringLiteral("12345"));
}

}  // namespace
}  // namespace orvelo
