// The Settings window on the offscreen platform:
//  - settingsWindowOpen: the window made, shown and painted, on General;
//  - settingsTabSwitch/<tab>: one tab chosen from the Device tab, its panel made afresh, laid
//    out and the window painted again. Goal: within one 60 Hz frame (16.7 ms) for every tab;
//  - refreshSupportedFormats/<device>: the Device tab's list of accepted output formats
//    rebuilt (24 questions to the device) for the simulated AJA card and DeckLink device,
//    through the engine's own format check. It runs on the main thread as the tab appears,
//    so the same goal holds.
// The "API" panel is the real one, on a real OSC receiver and LTC receiver, and so is the
// "Timecode" panel with its scroll proxy; tabs without a panel show their title.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

#include "DeckLinkSinkRig.h"
#include "OutputFixtures.h"
#include "core/UserDefaults.h"
#include "engine/playback/VideoFilePlayer.h"
#include "remote/LTCReceiver.h"
#include "remote/RtAudioLTCInput.h"
#include "remote/osc/OSCLog.h"
#include "remote/osc/OSCReceiver.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/OSCLogWindowController.h"
#include "settingsui/OSCSettingsPanel.h"
#include "settingsui/SettingsScrollProxy.h"
#include "settingsui/SettingsView.h"
#include "settingsui/TimecodeSettingsPanel.h"

namespace orvelo {
namespace {

namespace enginetest = engine::test;

struct SettingsWorld {
    QTemporaryDir folder;
    UserDefaults store{folder.filePath(QStringLiteral("settings.json"))};
    AppSettings settings{store};
    SettingsNavigation navigation;
    OSCLog log;
    OSCReceiver receiver{log, false};
    LTCReceiver ltc{settings, makeRtAudioLTCInput};
    OSCLogWindowController logWindow{log};

    SettingsPanels panels() {
        SettingsPanels panels;
        panels.add(SettingsTab::osc, [this](QWidget* parent) {
            return new OSCSettingsPanel(settings, navigation, {receiver, ltc, logWindow}, parent);
        });
        panels.add(SettingsTab::timecode, [this](QWidget* parent) {
            return new TimecodeSettingsPanel(settings, navigation, std::make_unique<SettingsScrollProxy>(parent),
                                             parent);
        });
        return panels;
    }
};

// What the window does before the next frame: released panels, layout, one paint.
void settle(SettingsView& view) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    view.repaint();
}

void settingsWindowOpen(benchmark::State& state) {
    SettingsWorld world;
    for (auto _ : state) {
        auto view = std::make_unique<SettingsView>(world.navigation, world.settings, world.panels());
        view->show();
        settle(*view);
        benchmark::DoNotOptimize(view.get());
        view.reset();
    }
}
BENCHMARK(settingsWindowOpen)->Unit(benchmark::kMillisecond);

void settingsTabSwitch(benchmark::State& state) {
    const SettingsTab tab = allCases<SettingsTab>()[size_t(state.range(0))];
    state.SetLabel(rawValue(tab).toStdString());
    SettingsWorld world;
    SettingsView view(world.navigation, world.settings, world.panels());
    view.show();
    settle(view);
    for (auto _ : state) {
        state.PauseTiming();
        view.select(SettingsTab::device);
        settle(view);
        state.ResumeTiming();
        view.select(tab);
        settle(view);
    }
}
BENCHMARK(settingsTabSwitch)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

enum class Device { Aja, DeckLink };

void refreshSupportedFormats(benchmark::State& state, Device device) {
    if (device == Device::Aja) {
        if (enginetest::simulatedDeckLink().loaded()) enginetest::useDeckLinkDevices("[]");
        enginetest::useAjaCards("settings-window-bench.json",
                                R"({"cards": [{"name": "Kona 5", "serial": "K5000004"}]})");
    } else {
        if (!enginetest::simulatedDeckLink().loaded()) {
            state.SkipWithError("the simulated DeckLink library was not found");
            return;
        }
        enginetest::useAjaCards("", "");
        enginetest::useDeckLinkDevices("[" + enginetest::DeckLinkDeviceJson{}.text() + "]");
    }
    auto player = std::make_unique<engine::VideoFilePlayer>();
    if (!player->initializeAJADevice(0)) {
        state.SkipWithError("the simulated device did not come up");
        return;
    }
    SettingsNavigation navigation;
    navigation.setAttachedDeviceName(QString::fromStdString(player->getAttachedDeviceName()));
    navigation.deviceFormatSupportHandler = [&player](int width, int height, double fps) {
        return player->deviceSupportsOutputFormat(width, height, fps);
    };
    for (auto _ : state) {
        navigation.clearSupportedFormats();
        navigation.refreshSupportedFormats();
    }
    state.counters["rows"] = double(navigation.supportedFormatRows().size());
    state.SetLabel(navigation.attachedDeviceName().toStdString());
    player.reset();
    enginetest::useAjaCards("", "");
}
BENCHMARK_CAPTURE(refreshSupportedFormats, Aja, Device::Aja)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(refreshSupportedFormats, DeckLink, Device::DeckLink)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvelo
