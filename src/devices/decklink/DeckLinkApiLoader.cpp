/*
 * Opens the vendor's library with dlopen and looks up its two factories by their exported names.
 * The result is a DeckLinkApi in which a null pointer stands for whatever could not be found, so
 * callers test the factory they need. deckLinkApi() does this once for the process and shares the
 * answer.
 */
#include "devices/decklink/DeckLinkApiLoader.h"

#include <dlfcn.h>

#include <cstdlib>

#include "log/Log.h"

namespace orvelo::devices::decklink {

namespace {

// A bare name without a slash makes dlopen search the system's library paths.
constexpr const char* kDefaultLibrary = "libDeckLinkAPI.so";
constexpr const char* kLibraryVariable = "ORVELO_DECKLINK_LIBRARY";

}  // namespace

DeckLinkApi loadDeckLinkApi(const std::string& path) {
    DeckLinkApi api;
    // Kept open for the life of the process: the factories' objects live as long.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        log::warning("DECKLINK", log::format("DeckLink driver not found (%s): DeckLink outputs are not listed; install "
                                             "Desktop Video to use them",
                                             path.c_str()));
        return api;
    }
    api.present = true;
    // dlsym gives null for a name the library does not export, and the cast keeps it null.
    api.iteratorFactory = reinterpret_cast<DeckLinkIteratorFactory>(dlsym(library, kIteratorFactoryName));
    api.apiInformationFactory =
        reinterpret_cast<DeckLinkApiInformationFactory>(dlsym(library, kApiInformationFactoryName));
    if (api.iteratorFactory == nullptr)
        log::line("DECKLINK", log::format("%s has no DeckLink device iterator: DeckLink outputs are not listed; "
                                          "reinstall Desktop Video",
                                          path.c_str()));
    return api;
}

std::string deckLinkLibraryPath() {
    const char* configured = std::getenv(kLibraryVariable);
    // A variable that is set but empty counts as unset.
    return configured != nullptr && *configured != '\0' ? configured : kDefaultLibrary;
}

const DeckLinkApi& deckLinkApi() {
    // A function-local static: initialised once, concurrent first callers wait.
    static const DeckLinkApi api = loadDeckLinkApi(deckLinkLibraryPath());
    return api;
}

}  // namespace orvelo::devices::decklink
