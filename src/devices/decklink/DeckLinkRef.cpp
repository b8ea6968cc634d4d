/*
 * Turns the driver's returned texts into owned strings and creates the device iterator from the
 * loaded API.
 */
#include "devices/decklink/DeckLinkRef.h"

#include <cstdlib>

#include "devices/decklink/DeckLinkApiLoader.h"

namespace orvelo::devices::decklink {

// text is a reference because callers fill the pointer in the same argument list; it is read only
// here, after the query has run.
std::optional<std::string> takeDeckLinkString(HRESULT result, const char* const& text) {
    // The Linux API allocates each text it returns with malloc.
    std::optional<std::string> copy;
    if (result == S_OK && text != nullptr) copy = std::string(text);
    std::free(const_cast<char*>(text));
    return copy;
}

DeckLinkRef<IDeckLinkIterator> createDeckLinkIterator() {
    const DeckLinkApi& api = deckLinkApi();
    if (api.iteratorFactory == nullptr) return {};
    return DeckLinkRef<IDeckLinkIterator>(api.iteratorFactory());
}

}  // namespace orvelo::devices::decklink
