#pragma once

// The DeckLink API, loaded at run time once per process: the vendor's library is opened
// and its versioned factories are looked up by name, so that the program runs, without
// DeckLink outputs, where the vendor's driver is not installed. The load is not retried:
// a driver installed while the program runs is seen at the next start.

#include <string>

namespace orvelo::devices::decklink {

struct DeckLinkApi {
    // The library opened.
    bool present = false;
    // "CreateDeckLinkIteratorInstance_0004"; null without the library or that name.
    void* iteratorFactory = nullptr;
    // "CreateDeckLinkAPIInformationInstance_0001"; null without the library or that name.
    void* apiInformationFactory = nullptr;
};

// The library ORVELO_DECKLINK_LIBRARY names, else the vendor's libDeckLinkAPI.so.
std::string deckLinkLibraryPath();

// Opens the library at `path` and looks the factories up: the one load deckLinkApi()
// makes, logging what is missing and what to do about it.
DeckLinkApi loadDeckLinkApi(const std::string& path);

// Loads deckLinkLibraryPath() on the first call, from any thread (callers that arrive meanwhile wait for it);
// later calls return the same answer.
const DeckLinkApi& deckLinkApi();

}  // namespace orvelo::devices::decklink
