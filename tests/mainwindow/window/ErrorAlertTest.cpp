// The window's error alert follows the player's error message.

#include "mainwindow/window/ErrorAlert.h"

#include "core/UserDefaults.h"
#include "mainwindow/PlaylistViewState.h"
#include "player/VideoPlayer.h"

#include "../../player/PlayerWorld.h"
#include "ManualTime.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

namespace orvelo {
namespace {

// Raises and dismisses the window's error box from a message on the player and from the playlist
// view state's showing flag. The connection made in the test carries the player's message into
// that flag, and the alert opens or closes its box to match. A flag raised without a message gets
// the fallback text.
TEST(ErrorAlert, ShowsTheMessageAndClosesWhenItGoes) {
    test::ManualTime time;
    test::PlayerWorld world;
    VideoPlayer player(world.services());
    PlaylistViewState state(world.store.store());
    QWidget window;
    ErrorAlert alert(state, player, &window);
    QObject::connect(&player, &VideoPlayer::errorMessageChanged,
                     [&] { state.setShowingError(player.errorMessage().has_value()); });

    player.setErrorMessage(QStringLiteral("Failed to open project"));
    ASSERT_NE(alert.box(), nullptr);
    EXPECT_EQ(alert.box()->windowTitle(), "Error");
    EXPECT_EQ(alert.box()->text(), "Failed to open project");
    EXPECT_EQ(alert.box()->standardButtons(), QMessageBox::Ok);

    // The box need not be gone when this call returns, so the check turns the event loop for up to
    // 2 s.
    player.setErrorMessage(std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alert.box() == nullptr; }, 2000)) << "a message that goes closes it";

    state.setShowingError(true);  // shown with no message
    ASSERT_NE(alert.box(), nullptr);
    EXPECT_EQ(alert.box()->text(), "Unknown error occurred");
    // The click has to travel back into the view state: a flag left up would disagree with the
    // closed box.
    alert.box()->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(state.showingError()) << "OK only dismisses";
}

}  // namespace
}  // namespace orvelo
