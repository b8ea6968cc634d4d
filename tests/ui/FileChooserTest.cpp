// The dialog behind the file chooser: it opens without blocking and answers exactly once,
// with the chosen file or with nothing when the operator cancels.
#include "ui/FileChooser.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>

#include <optional>
#include <vector>

namespace orvelo {
namespace {

QFileDialog* openDialog(const QWidget& parent) { return parent.findChild<QFileDialog*>(); }

struct Answers {
    std::vector<std::optional<QString>> received;
    auto collector() {
        return [this](std::optional<QString> path) { received.push_back(std::move(path)); };
    }
};

TEST(DialogFileChooser, AnswersOnceWithTheChosenFileOrNothingWhenCancelled) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString image = folder.filePath("idle.png");
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QWidget parent;
    DialogFileChooser chooser(&parent);
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "chosen" : "cancelled");
        Answers answers;
        chooser.chooseFileToOpen({"Choose an Image", folder.path(), {"Images (*.png)"}}, answers.collector());
        QFileDialog* dialog = openDialog(parent);
        ASSERT_NE(dialog, nullptr) << "opened at once, without waiting for an answer";
        EXPECT_TRUE(answers.received.empty());
        if (accept) {
            dialog->selectFile(image);
            // Protected in QFileDialog: pressed through its slot, as the Open button does.
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            dialog->reject();
        }
        ASSERT_EQ(answers.received.size(), 1u);
        EXPECT_EQ(answers.received.front(), accept ? std::optional<QString>(image) : std::nullopt);
        // The dialog goes once answered; a later one starts afresh.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(openDialog(parent), nullptr);
    }
}

}  // namespace
}  // namespace orvelo
