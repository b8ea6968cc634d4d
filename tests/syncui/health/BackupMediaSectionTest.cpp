// The "Media" section over real settings: the folder chooser asked for a folder with its
// title and message, a chosen folder stored as it is, a cancel changing nothing, and Clear
// bringing the placeholder back.

#include "HealthWorld.h"

#include "settingsui/MiddleElidedLabel.h"
#include "syncui/BackupMediaSection.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QTest>

namespace orvelo {
namespace {

using test::HealthWorld;

// The same sentence that localShowFolderText gives for an empty path, so a new wording has to be
// changed in both places.
const QString kPlaceholder = QStringLiteral("Not set — files are found at the same path under this user's folder");

TEST(BackupMediaSection, TheChosenFolderIsStoredAndClearBringsThePlaceholderBack) {
    HealthWorld world(SyncRole::backup);
    world.show<BackupMediaSection>();
    EXPECT_EQ(world.text("localShowFolder"), kPlaceholder);
    EXPECT_FALSE(world.shows("clearShowFolder"));
    world.screenshot(QStringLiteral("backup-media-unset"));

    // The press only files a request; the test answers it later, so the request can be checked
    // while it is open.
    QTest::mouseClick(world.find<QAbstractButton>("chooseShowFolder"), Qt::LeftButton);
    ASSERT_EQ(world.chooser.requests.size(), 1U);
    // A reference into the list of requests, so it is read before the next press adds another.
    const FileChooserRequest& asked = world.chooser.requests.front();
    EXPECT_EQ(asked.title, "Choose the show media folder");
    EXPECT_TRUE(asked.folder);
    EXPECT_EQ(asked.message,
              "Files copied from the Primary are placed at the same paths they have there. Choosing "
              "the folder grants access.");
    // No value stands for a cancelled chooser.
    world.chooser.answer(std::nullopt);
    EXPECT_TRUE(world.settings.syncShowFolderPath.value().isEmpty()) << "a cancel changes nothing";

    // Stored as chosen, without a check that it exists.
    const QString folder = world.side.path(QStringLiteral("Show Media/Act 1 — long folder name for the row"));
    QTest::mouseClick(world.find<QAbstractButton>("chooseShowFolder"), Qt::LeftButton);
    world.chooser.answer(folder);
    EXPECT_EQ(world.settings.syncShowFolderPath.value(), folder);
    // The row elides a long path when drawn, but its text has to stay the whole path.
    EXPECT_EQ(world.text("localShowFolder"), folder);
    EXPECT_TRUE(world.shows("clearShowFolder"));
    world.screenshot(QStringLiteral("backup-media-set"));

    QTest::mouseClick(world.find<QAbstractButton>("clearShowFolder"), Qt::LeftButton);
    // Clear empties the setting; the placeholder and the hidden button both follow from that.
    EXPECT_TRUE(world.settings.syncShowFolderPath.value().isEmpty());
    EXPECT_EQ(world.text("localShowFolder"), kPlaceholder);
    EXPECT_FALSE(world.shows("clearShowFolder"));
}

TEST(BackupMediaSection, AnAnswerAfterTheSectionWentIsStillStored) {
    HealthWorld world(SyncRole::backup);
    world.show<BackupMediaSection>();
    QTest::mouseClick(world.find<QAbstractButton>("chooseShowFolder"), Qt::LeftButton);
    // Destroys the section while the chooser is still open. The answer must therefore rest on
    // nothing the view owns, or it would be lost or reach a deleted widget.
    world.view.reset();
    world.chooser.answer(QStringLiteral("/srv/show"));
    EXPECT_EQ(world.settings.syncShowFolderPath.value(), "/srv/show");
}

}  // namespace
}  // namespace orvelo
