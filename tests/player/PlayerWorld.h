#pragma once

// A VideoPlayer's services made afresh for one test: settings on a temporary store, and the
// test's own sync mirror, meters and settings navigation.

#include <gtest/gtest.h>

#include "player/AudioMeterState.h"
#include "player/VideoPlayerServices.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncMirror.h"

#include "../settings/SettingsTestStore.h"

namespace orvelo::test {

struct PlayerWorld {
    VideoPlayerServices services(int instance = 1) {
        return {settings, syncMirror, audioMeters, settingsNavigation, instance};
    }

    SettingsTestStore store;
    AppSettings settings{store.store()};
    SyncMirror syncMirror;
    AudioMeterState audioMeters;
    SettingsNavigation settingsNavigation;
};

// Each test of such a fixture gets a world of its own.
class PlayerWorldTest : public testing::Test {
protected:
    PlayerWorld world;
};

}  // namespace orvelo::test
