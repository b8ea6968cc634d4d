// The sixteen audio meters repainted on one level update, as at the 30 Hz level rate, on
// one core: the time per repaint and the share of one core that 30 repaints a second take
// ("coreShareAt30Hz"), with four timecode and mute looks mixed in.

#include "BenchPlayerWorld.h"
#include "CoreLimit.h"
#include "mainwindow/column/AudioMeterRow.h"
#include "ui/InterfaceScaling.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

using namespace orvelo;

struct Meters : bench::BenchPlayerWorld {
    explicit Meters(UIFontScale scale) {
        settings.outputLTC.set(true);
        settings.ltcChannel.set(16);
        player.setAudioChannelMuted(4, true);
        appFontScale(&row, scale);
        row.resize(int(300 * scaleFactor(scale)), int(140 * scaleFactor(scale)));
        row.show();
        QCoreApplication::processEvents();
    }

    // A new set of levels each call, so every bar moves as on air.
    void publish(int step) {
        AudioMeterState::Levels levels{};
        for (std::size_t channel = 0; channel < levels.size(); ++channel)
            levels[channel] = float(0.5 + 0.5 * std::sin(0.3 * step + double(channel)));
        meters.setLevels(levels);
    }

    AudioMeterRow row{meters, player, settings, state};
};

void RepaintSixteenMetersOnALevelUpdate(benchmark::State& state) {
    const engine::bench::CoreLimit oneCore(1);
    Meters meters(state.range(0) == 125 ? UIFontScale::x1_25 : UIFontScale::x1);
    QImage target(meters.row.size() * 2, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2.0);
    int step = 0;
    // The processor time spent, so that other work on the machine does not count.
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        meters.publish(++step);
        meters.row.render(&target);
    }
    const double spent = double(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["coreShareAt30Hz"] = 30.0 * spent / double(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(RepaintSixteenMetersOnALevelUpdate)->Arg(100)->Arg(125)->Unit(benchmark::kMicrosecond);

}  // namespace
