// The relocation dialog: it opens without blocking with the row's texts, in the missing
// file's folder, and only a chosen file runs what was to follow.

#include "mainwindow/playlist/RelocationDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>

#include "TestMedia.h"
#include "TransportWorld.h"

namespace orvelo {
namespace {

// One playlist row whose file lies in a subfolder the fixture does not create goes through
// relocateClip, which hands the request to an opener and keeps the follow-up for later. The dialog
// is found among the application's top-level widgets and then driven by its own signal or by
// reject, so nobody has to click. The counter in the fixture tells whether the follow-up ran.
QFileDialog* visibleDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

class Relocation : public testing::Test {
protected:
    Relocation() {
        PlaylistItem row = test::clipRow(folder.filePath("offline/interview.mov").toStdString());
        row.displayName = QStringLiteral("Interview");
        playlist.setItems({row});
    }

    QTemporaryDir folder;
    PlaylistManager playlist;
    int continued = 0;
};

TEST_F(Relocation, OpensWithTheRowsTextsAndRunsTheContinuationForAChosenFile) {
    relocateClip(playlist, relocationDialog(nullptr), 0, [this] { ++continued; });
    QFileDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Locate Interview"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Use This File"));
    EXPECT_EQ(dialog->findChild<QLabel*>("relocationMessage")->text(),
              QStringLiteral("Pick the file to re-grant access. The system may revoke read access after a drive "
                             "remount."));
    EXPECT_EQ(continued, 0) << "the dialog does not block";

    const QString found = QString::fromStdString(test::transportClip());
    // The signal stands in for the user's choice. Rejecting afterwards closes the dialog, and the
    // count of 1 shows that this neither withdraws the follow-up nor runs it twice.
    emit dialog->fileSelected(found);
    dialog->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(continued, 1);
}

TEST_F(Relocation, CancellingRunsNothingAndAnIndexWithoutARowAsksNothing) {
    relocateClip(playlist, relocationDialog(nullptr), 0, [this] { ++continued; });
    QFileDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    // Queued work gets its turn before the count is read, so a late follow-up would show.
    QCoreApplication::processEvents();
    EXPECT_EQ(continued, 0);

    int asked = 0;
    // The playlist has one row, so index 4 is past its end and the opener must not be called.
    relocateClip(
        playlist, [&](const RelocationRequest&, auto) { ++asked; }, 4, nullptr);
    EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace orvelo
