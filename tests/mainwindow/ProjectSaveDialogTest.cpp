/*
 * Opens the project save dialog as a live widget and checks what its callback gets. Each case
 * collects the answers in a vector, drives the dialog that openDialog() finds, then runs pending
 * events and expects exactly one answer: a path after accepting, an empty optional after
 * cancelling.
 */
#include "mainwindow/ProjectSaveDialog.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace orvelo {
namespace {

const ProjectSavePanelRequest kRequest{
    "Save Project",      "Choose a location to save your ORVELO project", "Untitled.orvelo", "Save As:", "Save",
    {"orvelo", "zkproj"}};

QFileDialog* openDialog(const std::function<void(std::optional<QString>)>& done) {
    projectSaveDialog(nullptr)(kRequest, done);
    // The call hands back no dialog, so the visible one is looked up among the top-level widgets;
    // this works only because the call returns while the dialog is still open.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

TEST(ProjectSaveDialog, ShowsTheTextsWithoutBlockingAndAnswersTheChosenPath) {
    QTemporaryDir folder;
    std::vector<std::optional<QString>> answers;
    QFileDialog* dialog = openDialog([&](std::optional<QString> path) { answers.push_back(path); });
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(dialog->windowTitle(), "Save Project");
    EXPECT_EQ(dialog->labelText(QFileDialog::FileName), "Save As:");
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Save");
    EXPECT_EQ(dialog->findChild<QLabel*>("projectSaveMessage")->text(), kRequest.message);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), "Untitled.orvelo");

    dialog->setDirectory(folder.path());
    // Typed without a suffix: the answer must still end in .orvelo, the first of the request's two
    // extensions.
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("Gala");
    // QFileDialog declares accept() protected, so the slot is invoked by name.
    QMetaObject::invokeMethod(dialog, "accept");
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], folder.filePath("Gala.orvelo"));
}

TEST(ProjectSaveDialog, CancelAnswersNothingOnce) {
    std::vector<std::optional<QString>> answers;
    QFileDialog* dialog = openDialog([&](std::optional<QString> path) { answers.push_back(path); });
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]);
}

}  // namespace
}  // namespace orvelo
