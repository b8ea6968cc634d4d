#pragma once

// The DeckLink API, loaded at run time once per process: the vendor's library is opened
// and its versioned factories are looked up by name, so that the program runs, without
// DeckLink outputs, where the vendor's driver is not installed. The load is not retried:
// a driver installed while the program runs is seen at the next start.

#include <string>

class IDeckLinkIterator;
class IDeckLinkAPIInformation;

namespace orvelo::devices::decklink {

using DeckLinkIteratorFactory = IDeckLinkIterator* (*)();
using DeckLinkApiInformationFactory = IDeckLinkAPIInformation* (*)();

// The versioned names under which a library of API 10.11 exports its factories.
inline constexpr const char* kIteratorFactoryName = "CreateDeckLinkIteratorInstance_0003";
inline constexpr const char* kApiInformationFactoryName = "CreateDeckLinkAPIInformationInstance_0001";

struct DeckLinkApi {
    // The library opened.
    bool present = false;
    // kIteratorFactoryName; null without the library or that name.
    DeckLinkIteratorFactory iteratorFactory = nullptr;
    // kApiInformationFactoryName; null without the library or that name.
    DeckLinkApiInformationFactory apiInformationFactory = nullptr;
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
