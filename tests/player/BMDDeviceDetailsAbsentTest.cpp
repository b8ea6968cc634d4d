// Without the DeckLink driver library, no device has details and the driver reads as not
// installed (its own process: the library is looked for once per process).

#include <gtest/gtest.h>

#include <cstdlib>

#include "player/decklink/BMDDeviceDetails.h"
#include "player/decklink/BMDDriverStatus.h"

namespace orvelo::player {
namespace {

TEST(BMDDeviceDetailsWithoutDriver, NoDeviceHasDetailsAndTheDriverIsNotInstalled) {
    setenv("ORVELO_DECKLINK_LIBRARY", "/nonexistent/libDeckLinkAPI.so", 1);
    EXPECT_FALSE(BMDDeviceDetails::fetch(0));
    EXPECT_EQ(BMDDriverStatus::fetch(), BMDDriverStatus::notInstalled());
}

}  // namespace
}  // namespace orvelo::player
