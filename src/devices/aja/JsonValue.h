#pragma once

// A small JSON reader for the simulated cards' file: objects, arrays, strings, numbers,
// true, false and null. A parse error says where (line and column) and what was wrong.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvelo::devices::aja {

struct JsonParseResult;

class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind kind() const { return kind_; }
    bool isObject() const { return kind_ == Kind::Object; }
    bool asBool() const { return boolean_; }
    double asNumber() const { return number_; }
    const std::string& asString() const { return text_; }
    const std::vector<JsonValue>& items() const { return items_; }
    // Members in file order.
    const std::vector<std::pair<std::string, JsonValue>>& members() const { return members_; }
    const JsonValue* member(std::string_view name) const;

    // "an object", "a number", … for error texts.
    static const char* kindName(Kind kind);

    static JsonParseResult parse(std::string_view text);

private:
    friend class JsonParser;
    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    double number_ = 0;
    std::string text_;
    std::vector<JsonValue> items_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};

struct JsonParseResult {
    std::optional<JsonValue> value;
    std::string error;
};

}  // namespace orvelo::devices::aja
