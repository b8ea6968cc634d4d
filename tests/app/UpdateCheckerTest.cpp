// The update checker against real feed files: no feed, a newer version, the same version,
// a broken feed.
#include "app/UpdateChecker.h"
#include "app/UpdateVersionDisplay.h"
#include "core/UserDefaults.h"
#include "log/Log.h"

#include "../settings/SettingsTestStore.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace orvelo {
namespace {

// Runs a real checker, installed as 1.4 (166), on feed files in a temporary folder. The store and
// the version display are declared before the checker because it is built from them and must be
// destroyed first.
class UpdateCheckerTest : public ::testing::Test {
protected:
    QUrl feedFile(const QByteArray& content) {
        // The counter gives each feed its own name, feed-1.json and then feed-2.json, so an
        // earlier feed is not overwritten within a test. The file is closed on return, which puts
        // its bytes on disk before the checker reads them.
        const QString path = dir.filePath(QStringLiteral("feed-%1.json").arg(++feeds));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return QUrl::fromLocalFile(path);
    }

    UpdateCheckResult check(const QUrl& feed, bool userInitiated = true) {
        // An empty address leaves the store untouched, which is how a test asks for a check with
        // no feed configured.
        if (!feed.isEmpty()) fixture.store().setString(UpdateChecker::feedKey(), feed.toString());
        // The spy must exist before the check starts, since a check may finish before the call
        // returns. Waiting then would only time out, because wait() counts new signals, hence the
        // test for an empty spy first.
        QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
        userInitiated ? checker.checkForUpdates() : checker.checkForUpdatesInBackground();
        if (finished.isEmpty()) {
            EXPECT_TRUE(finished.wait(5000));
        }
        // After a timeout the caller gets a default result, so the test reports failures instead
        // of indexing an empty list.
        return finished.isEmpty() ? UpdateCheckResult{} : finished.takeFirst().at(0).value<UpdateCheckResult>();
    }

    QTemporaryDir dir;
    int feeds = 0;
    test::SettingsTestStore fixture;
    UpdateVersionDisplay versionDisplay;
    UpdateChecker checker{fixture.store(), versionDisplay, "1.4", "166"};
    log::Recorder recorder;
};

TEST_F(UpdateCheckerTest, WithoutAFeedAddressACheckSaysSoAndDoesNothingElse) {
    const UpdateCheckResult result = check({});
    EXPECT_FALSE(result.updateAvailable);
    EXPECT_TRUE(result.userInitiated);
    EXPECT_EQ(result.message, "No update feed is configured, so update checks are off.");
    EXPECT_TRUE(recorder.contains("[UPDATE] No update feed is configured, so update checks are off."));
    EXPECT_FALSE(fixture.store().contains(UpdateChecker::lastCheckTimeKey()));
}

TEST_F(UpdateCheckerTest, ComparesTheFeedWithTheInstalledVersionAndBuild) {
    // The build decides only between equal versions: 1.4 (167) beats 1.4 (166), while 1.3.9 loses
    // in spite of build 999.
    const struct {
        const char* feed;
        bool available;
        const char* message;
    } cases[] = {
        {R"({"version":"1.5","build":"170","url":"https://example.invalid/orvelo"})", true,
         "ORVELO 1.5 (170) is available; you have 1.4 (166)."},
        {R"({"version":"1.4","build":"167"})", true, "ORVELO 1.4 (167) is available; you have 1.4 (166)."},
        {R"({"version":"1.4","build":"166"})", false, "ORVELO 1.4 (166) is up to date."},
        {R"({"version":"1.3.9","build":"999"})", false, "ORVELO 1.4 (166) is up to date."},
        {R"({"build":"999"})", false, "The update feed holds no version; ask the publisher to correct it."},
        {"not json", false, "The update feed holds no version; ask the publisher to correct it."},
    };
    for (const auto& [feed, available, message] : cases) {
        SCOPED_TRACE(feed);
        const UpdateCheckResult result = check(feedFile(feed));
        EXPECT_EQ(result.updateAvailable, available);
        EXPECT_EQ(result.message, QString::fromUtf8(message));
    }
    EXPECT_TRUE(fixture.store().contains(UpdateChecker::lastCheckTimeKey()));
}

TEST_F(UpdateCheckerTest, AMissingFeedIsAFailureThatNamesTheProblem) {
    // Nothing creates absent.json, so the address is well formed but the read fails.
    const UpdateCheckResult result = check(QUrl::fromLocalFile(dir.filePath("absent.json")), false);
    EXPECT_FALSE(result.userInitiated);
    EXPECT_FALSE(result.updateAvailable);
    EXPECT_TRUE(result.message.startsWith("The update check failed (")) << result.message.toStdString();
}

TEST(UpdateCheckerStartUp, ForgetsTheStoredCheckTime) {
    // The key is there from the start, so its absence afterwards can only come from the call.
    test::SettingsTestStore fixture({{UpdateChecker::lastCheckTimeKey(), QStringLiteral("2026-01-01T00:00:00Z")}});
    UpdateChecker::forgetLastCheckTime(fixture.store());
    EXPECT_FALSE(fixture.store().contains(UpdateChecker::lastCheckTimeKey()));
}

}  // namespace
}  // namespace orvelo
