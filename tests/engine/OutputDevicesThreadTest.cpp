// The output list and the reference polls from several threads at once, as the
// application scans outputs on a background queue while its main thread reports screen
// changes and the sync link polls the reference.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "TestMedia.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/player_api.h"

namespace orvelo::engine {
namespace {

// The record starts zeroed and the copy stops one byte short of the field, so the name stays
// terminated even when it fills it.
COutputScreen screen(const char* name, uint32_t number) {
    COutputScreen record{};
    std::strncpy(record.name, name, sizeof record.name - 1);
    record.number = number;
    return record;
}

TEST(OutputDevicesThreads, ScansSeeWholeScreenListsWhileTheyChangeAndPollsShareOneCard) {
    setenv(devices::aja::kSimulatedCardsVariable,
           test::writeScratchFile("cards-threads.json",
                                  R"({"cards": [{"name": "Kona 5", "reference": "1080i50"}, {"name": "Io 4K"}]})")
               .c_str(),
           1);
    const COutputScreen one[] = {screen("eDP-1", 1), screen("HDMI-1", 10)};
    // Both lists begin with the same two screens. The first screen is not listed as an output, so
    // HDMI-1 is the first display after the two cards whichever list is installed.
    const COutputScreen three[] = {screen("eDP-1", 1), screen("HDMI-1", 10), screen("DP-1", 20), screen("DP-2", 30)};

    // Installed before the threads start; a scan that ran ahead of the reporter would otherwise
    // find two cards and no display, and count as torn.
    zk_set_output_screens(one, 2);
    constexpr int kRounds = 300;
    // One for the scanner and one for each of the two pollers. The reporter is not counted,
    // because it loops until this reaches zero and so keeps changing the list as long as the
    // others run.
    std::atomic<int> working{3};
    std::atomic<int> tornLists{0};
    std::atomic<int> wrongAnswers{0};
    std::thread reporter([&] {
        for (int round = 0; working > 0; ++round) {
            if (round % 2 == 0)
                zk_set_output_screens(one, 2);
            else
                zk_set_output_screens(three, 4);
        }
    });
    std::thread scanner([&] {
        // Eight records leave room for the longest list, two cards and three displays, so a count
        // is never cut by the buffer.
        COutputDeviceInfo records[8];
        for (int round = 0; round < kRounds; ++round) {
            // Two cards, then one or three displays: never a list in between.
            const int32_t count = zk_get_output_devices(records, 8);
            if (count != 3 && count != 5) ++tornLists;
            // Index 2 follows the two cards. The count is checked first, since a shorter answer
            // would leave this record unwritten.
            if (count >= 3 && std::string(records[2].stableID) != "display:10") ++tornLists;
        }
        --working;
    });
    std::vector<std::thread> pollers;
    for (int p = 0; p < 2; ++p)
        pollers.emplace_back([&, p] {
            char text[32];
            for (int round = 0; round < kRounds; ++round) {
                // The first poller asks about the card with a reference and the second about the
                // one without, so an answer taken from the wrong card is counted.
                const int32_t expected = p == 0 ? 1 : 0;
                if (zk_get_genlock_status(p == 0 ? "aja:Kona 5:0" : "aja:Io 4K:1", text, sizeof text) != expected)
                    ++wrongAnswers;
            }
            --working;
        });
    // The scanner and pollers end by themselves after their rounds; the reporter can end once they
    // have all counted down.
    scanner.join();
    for (std::thread& poller : pollers) poller.join();
    reporter.join();
    EXPECT_EQ(tornLists.load(), 0);
    EXPECT_EQ(wrongAnswers.load(), 0);
    // The screen list and the environment variable outlast the test, so both are cleared for the
    // tests that follow.
    zk_set_output_screens(nullptr, 0);
    unsetenv(devices::aja::kSimulatedCardsVariable);
}

}  // namespace
}  // namespace orvelo::engine
