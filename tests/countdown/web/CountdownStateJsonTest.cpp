// The "/state" body: each colour as its CSS text, absent bookmark fields as null.
#include "countdown/CountdownStateJson.h"

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvelo {
namespace {

TEST(CountdownStateJson, EachColourIsSentAsItsCssText) {
    const std::pair<CountdownColor, const char*> cases[] = {
        {CountdownColor::white, "#ffffff"}, {CountdownColor::yellow, "#ffd633"}, {CountdownColor::orange, "#ff941a"},
        {CountdownColor::red, "#ff3b30"},   {CountdownColor::green, "#33d959"},  {CountdownColor::blue, "#4099ff"},
        {CountdownColor::gray, "#9e9e9e"},
    };
    // One state carries the same colour in all four fields, so each pass checks that colour's text
    // under each of the four keys.
    for (const auto& [color, css] : cases) {
        CountdownState state;
        state.colorName = color;
        state.currentColor = color;
        state.nextColor = color;
        state.bookmarkColor = color;
        // Text that is not valid JSON would give an empty object here, and the lookups below would
        // then fail to match.
        const QJsonObject object = QJsonDocument::fromJson(countdownStateJson(state)).object();
        for (const char* key : {"color", "currentColor", "nextColor", "bookmarkColor"})
            EXPECT_EQ(object[QLatin1String(key)], QLatin1String(css)) << key;
    }
}

TEST(CountdownStateJson, TheIdleStateHasNullBookmarkFieldsAndItsScales) {
    const QByteArray json = countdownStateJson(CountdownState{});
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // The count catches a key added or dropped, which the checks of single keys would not notice.
    EXPECT_EQ(object.size(), 16);
    // A key that is absent reads as undefined, not null, so this also requires the key to be
    // present.
    EXPECT_TRUE(object["bookmarkName"].isNull());
    EXPECT_TRUE(object["bookmarkFormatted"].isNull());
    EXPECT_EQ(object["formatted"], "--:--:--");
    EXPECT_EQ(object["remaining"], 0);
    EXPECT_EQ(object["currentScale"], 0.16);
    EXPECT_EQ(object["digitsScale"], 1.0);
    // The idle texts hold no spaces themselves, so a space could only come from indented or padded
    // JSON.
    EXPECT_FALSE(json.contains(' '));
}

}  // namespace
}  // namespace orvelo
