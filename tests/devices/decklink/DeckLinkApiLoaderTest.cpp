// Loading the DeckLink API where the vendor's driver is missing, where a library opens
// but is not the DeckLink API, and from a library that exports its factories; and the process's one load, made once
// however many threads ask for it at the same moment.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "devices/decklink/DeckLinkApiLoader.h"
#include "log/Log.h"

namespace orvelo::devices::decklink {
namespace {

TEST(DeckLinkApiLoader, ResolvesTheFactoriesOrReportsWhatIsMissingAndWhatToDo) {
    struct Case {
        const char* name;
        std::string path;
        bool present;
        bool factories;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no library at that path",
         "/nonexistent/libDeckLinkAPI.so",
         false,
         false,
         {"[DECKLINK] DeckLink driver not found (/nonexistent/libDeckLinkAPI.so): DeckLink outputs are not listed; "
          "install Desktop Video to use them"}},
        {"a library without the DeckLink factories",
         "libc.so.6",
         true,
         false,
         {"[DECKLINK] libc.so.6 has no DeckLink device iterator: DeckLink outputs are not listed; reinstall Desktop "
          "Video"}},
        {"a library exporting the factories under API 10.11's names",
         ORVELO_SIMULATED_DECKLINK_LIBRARY,
         true,
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::Recorder recorder;
        const DeckLinkApi api = loadDeckLinkApi(c.path);
        EXPECT_EQ(api.present, c.present);
        EXPECT_EQ(api.iteratorFactory != nullptr, c.factories);
        EXPECT_EQ(api.apiInformationFactory != nullptr, c.factories);
        EXPECT_EQ(recorder.linesTagged("[DECKLINK]"), c.lines);
    }
}

TEST(DeckLinkApiLoader, LibraryPathIsConfigurable) {
    unsetenv("ORVELO_DECKLINK_LIBRARY");
    EXPECT_EQ(deckLinkLibraryPath(), "libDeckLinkAPI.so");
    setenv("ORVELO_DECKLINK_LIBRARY", "", 1);
    EXPECT_EQ(deckLinkLibraryPath(), "libDeckLinkAPI.so");
    setenv("ORVELO_DECKLINK_LIBRARY", "/opt/blackmagic/libDeckLinkAPI.so", 1);
    EXPECT_EQ(deckLinkLibraryPath(), "/opt/blackmagic/libDeckLinkAPI.so");
    unsetenv("ORVELO_DECKLINK_LIBRARY");
}

TEST(DeckLinkApiLoaderThreads, ThreadsAskingAtOnceShareOneLoad) {
    setenv("ORVELO_DECKLINK_LIBRARY", "/nonexistent/libDeckLinkAPI.so", 1);
    log::Recorder recorder;
    std::vector<const DeckLinkApi*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = &deckLinkApi(); });
    for (std::thread& thread : threads) thread.join();
    for (const DeckLinkApi* api : seen) EXPECT_EQ(api, seen.front());
    EXPECT_FALSE(seen.front()->present);
    EXPECT_EQ(recorder.linesTagged("[DECKLINK]").size(), 1u) << "loaded once";

    // Not retried, even once a library would be found.
    setenv("ORVELO_DECKLINK_LIBRARY", "libc.so.6", 1);
    EXPECT_FALSE(deckLinkApi().present);
    EXPECT_EQ(recorder.linesTagged("[DECKLINK]").size(), 1u);
    unsetenv("ORVELO_DECKLINK_LIBRARY");
}

}  // namespace
}  // namespace orvelo::devices::decklink
