// The countdown's two steady costs while a clip plays: the engine's publish on each 0.1 s
// tick (a new state every time, as remainingExact changes) and a full repaint of the picture
// on a 1080p display with every line shown.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "core/UserDefaults.h"
#include "countdown/CountdownDisplayView.h"
#include "countdown/CountdownEngine.h"
#include "countdown/CountdownLayout.h"
#include "settings/AppSettings.h"

namespace {

using namespace orvelo;

struct CountdownWorld {
    QTemporaryDir folder;
    UserDefaults store{folder.filePath(QStringLiteral("defaults.json"))};
    AppSettings settings{store};
    CountdownEngine engine{settings};

    CountdownWorld() {
        settings.countdownShowClipNames.set(true);
        settings.countdownShowBookmark.set(true);
    }
};

void publish(benchmark::State& state) {
    CountdownWorld world;
    std::int64_t framesLeft = 90'000;
    for (auto _ : state) {
        world.engine.publish(true, true, --framesLeft, 25.0, QStringLiteral("Opening_Sizzle_v3 \u21BB"),
                             QStringLiteral("Keynote_Walkup \u2192"), QStringLiteral("CEO enters"), framesLeft / 2);
        if (framesLeft < 10) framesLeft = 90'000;
    }
    benchmark::DoNotOptimize(world.engine.state());
}
BENCHMARK(publish);

void repaint1080p(benchmark::State& state) {
    CountdownWorld world;
    world.engine.publish(true, true, 3000, 25.0, QStringLiteral("Opening_Sizzle_v3 \u21BB"),
                         QStringLiteral("Keynote_Walkup \u2192"), QStringLiteral("CEO enters"), 1200);
    CountdownDisplayView view(world.engine);
    view.resize(1920, 1080);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(repaint1080p)->Unit(benchmark::kMillisecond);

// The layout alone, which every repaint runs first.
void layout1080p(benchmark::State& state) {
    CountdownWorld world;
    world.engine.publish(true, true, 3000, 25.0, QStringLiteral("Opening_Sizzle_v3 \u21BB"),
                         QStringLiteral("Keynote_Walkup \u2192"), QStringLiteral("CEO enters"), 1200);
    for (auto _ : state) benchmark::DoNotOptimize(layoutCountdown(world.engine.state(), QSizeF(1920, 1080)));
}
BENCHMARK(layout1080p)->Unit(benchmark::kMicrosecond);

}  // namespace
