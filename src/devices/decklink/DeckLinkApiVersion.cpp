/*
 * Asks the driver's API-information object for its version as text and as a number. Each is read
 * on its own, so one can be missing while the other is kept.
 */
#include "devices/decklink/DeckLinkApiVersion.h"

#include "devices/decklink/DeckLinkApiLoader.h"
#include "devices/decklink/DeckLinkRef.h"

namespace orvelo::devices::decklink {

std::optional<DeckLinkApiVersion> readDeckLinkApiVersion() {
    const DeckLinkApi& api = deckLinkApi();
    if (api.apiInformationFactory == nullptr) return std::nullopt;
    const DeckLinkRef<IDeckLinkAPIInformation> information(api.apiInformationFactory());
    if (!information) return std::nullopt;
    DeckLinkApiVersion version;
    const char* text = nullptr;
    version.text = takeDeckLinkString(information->GetString(BMDDeckLinkAPIVersion, &text), text).value_or("");
    int64_t number = 0;
    // Stays unset on failure, so the initial 0 is not taken for a version.
    if (information->GetInt(BMDDeckLinkAPIVersion, &number) == S_OK) version.number = number;
    return version;
}

}  // namespace orvelo::devices::decklink
