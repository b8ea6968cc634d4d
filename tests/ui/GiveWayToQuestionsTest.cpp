// Our always-on-top windows make way for a question the operator must answer: the question
// goes on top and the window to the ordinary layer, where fronting itself cannot cover the
// question, until the last question has gone.
#include "ui/GiveWayToQuestions.h"

#include "WindowLayer.h"

#include <gtest/gtest.h>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvelo {
namespace {

using test::staysOnTop;

class GiveWayToQuestions : public ::testing::Test {
protected:
    GiveWayToQuestions() { mainWindow.show(); }

    // An always-on-top window of ours, shown without taking the keyboard.
    std::unique_ptr<QWidget> floatingWindow() {
        auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        window->setWindowTitle(QStringLiteral("Countdown"));
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        giveWayToQuestions(*window);
        window->show();
        return window;
    }
    QMessageBox* question() {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Save changes?"),
                                    QStringLiteral("Save changes?"), QMessageBox::Cancel, &mainWindow);
        box->setAttribute(Qt::WA_DeleteOnClose);
        return box;
    }

    QWidget mainWindow;
};

// Shown as a sheet over its window (open) and as the quit asks (exec, the whole application
// waiting for the answer).
TEST_F(GiveWayToQuestions, WhileAQuestionIsUpItIsOnTopAndTheWindowIsNot) {
    struct Case {
        const char* name;
        std::function<void(QMessageBox*, std::function<void()> whileUp)> ask;
    };
    const Case cases[] = {
        {"window-modal",
         [](QMessageBox* box, const std::function<void()>& whileUp) {
             box->open();
             whileUp();
             box->close();
         }},
        {"application-modal",
         [](QMessageBox* box, const std::function<void()>& whileUp) {
             QTimer::singleShot(0, box, [box, whileUp] {
                 whileUp();
                 box->close();
             });
             box->exec();
         }},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<QWidget> countdown = floatingWindow();
        ASSERT_TRUE(staysOnTop(*countdown)) << c.name;
        QMessageBox* box = question();
        bool asked = false;
        c.ask(box, [&] {
            asked = true;
            EXPECT_TRUE(staysOnTop(*box)) << c.name;
            countdown->raise();  // as the countdown does on every settings change
            EXPECT_FALSE(staysOnTop(*countdown)) << c.name;
            EXPECT_TRUE(countdown->isVisible()) << c.name << ": only its layer changes";
        });
        EXPECT_TRUE(asked) << c.name;
        EXPECT_TRUE(staysOnTop(*countdown)) << c.name << ": back on top once answered";
    }
}

// A question asked over a question (the quit's save panel over the quit question), and one
// taken away without closing.
TEST_F(GiveWayToQuestions, TheWindowIsBackOnTopOnlyOnceTheLastQuestionHasGone) {
    const std::unique_ptr<QWidget> countdown = floatingWindow();
    QPointer<QMessageBox> first = question();
    first->open();
    QMessageBox* second = question();
    second->open();
    EXPECT_FALSE(staysOnTop(*countdown));

    second->close();
    EXPECT_FALSE(staysOnTop(*countdown)) << "the first question is still up";
    delete first.data();
    EXPECT_TRUE(staysOnTop(*countdown));
}

TEST_F(GiveWayToQuestions, AWindowMadeWhileAQuestionIsUpGivesWayAtOnce) {
    QMessageBox* box = question();
    box->open();
    const std::unique_ptr<QWidget> countdown = floatingWindow();
    EXPECT_FALSE(staysOnTop(*countdown));
    box->close();
    EXPECT_TRUE(staysOnTop(*countdown));
}

}  // namespace
}  // namespace orvelo
