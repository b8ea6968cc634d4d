// What the sync link tells its peer at start-up.
#include "app/SyncProviders.h"
#include "sync/SyncEngine.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

TEST(SyncProviders, OutputKindComesFromCaseSensitivePrefixesOfTheIdentifier) {
    // "display" counts only with its colon, while "bmd" needs none. An empty identifier is "none",
    // and whatever is left falls to "aja", including other capitals and a leading space.
    const std::pair<const char*, const char*> cases[] = {
        {"display:3", "display"}, {"display:", "display"}, {"bmd:123456", "bmd"},
        {"bmd123", "bmd"},        {"bmd", "bmd"},          {"", "none"},
        {"aja:Kona:0", "aja"},    {"Display:3", "aja"},    {"display", "aja"},
        {"BMD:1", "aja"},         {" display:3", "aja"},
    };
    for (const auto& [identifier, kind] : cases)
        EXPECT_EQ(localOutputKind(QString::fromUtf8(identifier)), QString::fromUtf8(kind)) << identifier;
}

TEST(SyncProviders, GenlockTextFollowsTheEngineAnswer) {
    // The reference is added only for status 1 and only when it isn't empty. Status 0 drops it,
    // and numbers other than 0 and 1 give "n/a".
    const struct {
        int status;
        const char* reference;
        const char* text;
    } cases[] = {
        {1, "", "locked"},   {1, "1080i50", "locked:1080i50"},
        {0, "", "unlocked"}, {0, "1080i50", "unlocked"},
        {-1, "", "n/a"},     {2, "1080i50", "n/a"},
    };
    for (const auto& [status, reference, text] : cases)
        EXPECT_EQ(localGenlock(status, QString::fromUtf8(reference)), QString::fromUtf8(text)) << status << reference;
}

TEST(SyncEngineStandIn, AnswersNoneAndNotAvailableUntilProvidersAreInstalled) {
    // No application is built here, so these are the engine's own defaults. Installing a provider
    // replaces the default from the next question on.
    SyncEngine engine;
    EXPECT_EQ(engine.localOutputKind(), "none");
    EXPECT_EQ(engine.localGenlock(), "n/a");
    engine.setLocalOutputKindProvider([] { return QStringLiteral("display"); });
    EXPECT_EQ(engine.localOutputKind(), "display");
}

}  // namespace
}  // namespace orvelo
