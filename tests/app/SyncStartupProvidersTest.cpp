// What the sync link tells its peer at start-up, and the instance number of this copy.
#include "app/SyncProviders.h"
#include "sync/SyncEngine.h"
#include "sync/SyncSandbox.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

TEST(SyncProviders, OutputKindComesFromCaseSensitivePrefixesOfTheIdentifier) {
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
    SyncEngine engine;
    EXPECT_EQ(engine.localOutputKind(), "none");
    EXPECT_EQ(engine.localGenlock(), "n/a");
    engine.setLocalOutputKindProvider([] { return QStringLiteral("display"); });
    EXPECT_EQ(engine.localOutputKind(), "display");
}

TEST(SyncSandbox, InstanceIsAStrictDecimalIntegerOrOne) {
    const std::pair<std::optional<QByteArray>, int> cases[] = {
        {std::nullopt, 1}, {"", 1},   {"2", 2},   {"+2", 2}, {"1", 1},   {"0", 0}, {"-3", -3},
        {" 2", 1},         {"2 ", 1}, {"two", 1}, {"2x", 1}, {"0x2", 1}, {"-", 1}, {"99999999999", 1},
    };
    for (const auto& [value, instance] : cases)
        EXPECT_EQ(SyncSandbox::instanceFromEnvironmentValue(value), instance)
            << (value ? value->toStdString() : std::string("unset"));
}

}  // namespace
}  // namespace orvelo
