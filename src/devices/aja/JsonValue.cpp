/*
 * Parses JSON text into a tree of JsonValue by recursive descent. JsonValue::parse runs a
 * JsonParser over the text; parseValue looks at the next character and hands over to the parser
 * for that kind, and objects and arrays call it again for their contents. All of them share one
 * read position, and each leaves it just after what it read. The first failure records a message
 * and returns false through every level, so the result holds either a complete value or an error,
 * never a partial tree.
 */
#include "devices/aja/JsonValue.h"

#include <charconv>

namespace orvelo::devices::aja {

namespace {

// Deeper nesting than any card file needs; it keeps a hostile file from exhausting the stack.
constexpr int kMaxDepth = 64;

// Picks the shortest UTF-8 form, with the lead byte carrying the top bits and each later byte six
// more. U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

// Serves a single run: neither the position nor the error is ever reset. It only views the text,
// which must outlive the parser.
class JsonParser {
public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    JsonParseResult run() {
        // Some editors begin a UTF-8 file with a byte-order mark.
        consume("\xEF\xBB\xBF");
        JsonValue value;
        if (parseValue(value, 0)) {
            skipSpace();
            // Only white space may follow the top-level value, so a second value after it is an
            // error.
            if (at_ == text_.size()) return {std::move(value), {}};
            fail("unexpected text after the end of the document");
        }
        return {std::nullopt, error_};
    }

private:
    // Always returns false so that callers can write "return fail(...)". The first message wins,
    // as it is closest to the cause. The position is worked out from at_ by rescanning the text,
    // so at_ must still point at the trouble when this is called; columns count bytes, not
    // characters.
    bool fail(const std::string& what) {
        if (!error_.empty()) return false;
        int line = 1;
        int column = 1;
        for (size_t i = 0; i < at_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        error_ = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
        return false;
    }

    void skipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    // Moves on only after a full match. Near the end substr yields a shorter piece, which simply
    // fails to compare equal.
    bool consume(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    bool parseValue(JsonValue& value, int depth) {
        // The top-level value has depth 0, so a value inside 64 containers is still accepted and
        // one inside 65 is refused.
        if (depth > kMaxDepth) return fail("nested too deeply");
        skipSpace();
        if (at_ >= text_.size()) return fail("the document ends where a value was expected");
        const char c = text_[at_];
        if (c == '{') return parseObject(value, depth);
        if (c == '[') return parseArray(value, depth);
        if (c == '"') {
            value.kind_ = JsonValue::Kind::String;
            return parseString(value.text_);
        }
        if (consume("true") || consume("false")) {
            value.kind_ = JsonValue::Kind::Bool;
            // Four characters back is the 't' of "true" but the 'a' of "false".
            value.boolean_ = text_[at_ - 4] == 't';
            return true;
        }
        // Nothing is stored for null; the value stays as it was constructed, so callers must pass
        // in a fresh one.
        if (consume("null")) return true;
        if (c == '-' || (c >= '0' && c <= '9')) return parseNumber(value);
        return fail(std::string("unexpected character '") + c + "'");
    }

    // Expects at_ on the opening brace. After a comma the loop insists on another name, so
    // {"a":1,} is refused.
    bool parseObject(JsonValue& value, int depth) {
        value.kind_ = JsonValue::Kind::Object;
        ++at_;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            return true;
        }
        while (true) {
            skipSpace();
            if (at_ >= text_.size() || text_[at_] != '"') return fail("expected a member name in double quotes");
            std::string name;
            if (!parseString(name)) return false;
            skipSpace();
            if (at_ >= text_.size() || text_[at_] != ':') return fail("expected ':' after the member name");
            ++at_;
            JsonValue member;
            if (!parseValue(member, depth + 1)) return false;
            // Repeated names are all kept, in file order.
            value.members_.emplace_back(std::move(name), std::move(member));
            skipSpace();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == '}') {
                ++at_;
                return true;
            }
            return fail("expected ',' or '}' in an object");
        }
    }

    bool parseArray(JsonValue& value, int depth) {
        value.kind_ = JsonValue::Kind::Array;
        ++at_;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return true;
        }
        while (true) {
            JsonValue item;
            // After a comma a closing bracket is not a value, so [1,] fails here.
            if (!parseValue(item, depth + 1)) return false;
            value.items_.push_back(std::move(item));
            skipSpace();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == ']') {
                ++at_;
                return true;
            }
            return fail("expected ',' or ']' in an array");
        }
    }

    bool parseHex4(uint32_t& out) {
        if (at_ + 4 > text_.size()) return fail("a \\u escape needs four hexadecimal digits");
        const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, out, 16);
        // from_chars stops quietly at the first character that is not a digit, so "12G4" is caught
        // only by comparing the end.
        if (error != std::errc() || end != text_.data() + at_ + 4)
            return fail("a \\u escape needs four hexadecimal digits");
        at_ += 4;
        return true;
    }

    // Expects at_ on the opening quote and appends the decoded text to out.
    bool parseString(std::string& out) {
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would
            // otherwise be negative and be taken for control characters.
            if (uint8_t(c) < 0x20) return fail("a control character inside a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the very last character ends up in the "not closed" error.
            if (at_ >= text_.size()) break;
            const char escape = text_[at_++];
            switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t codePoint = 0;
                if (!parseHex4(codePoint)) return false;
                if (codePoint >= 0xD800 && codePoint <= 0xDBFF && consume("\\u")) {
                    uint32_t low = 0;
                    if (!parseHex4(low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return fail("a broken UTF-16 surrogate pair");
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, codePoint);
                break;
            }
            // Stepping back makes the reported position that of the escape letter.
            default: --at_; return fail(std::string("unknown escape '\\") + escape + "'");
            }
        }
        return fail("a string is not closed");
    }

    // Walks over the number's shape first, because from_chars alone would also take forms such as
    // "1." and would stop early at a bad exponent without an error.
    bool parseNumber(JsonValue& value) {
        const size_t start = at_;
        if (text_[at_] == '-') ++at_;
        auto digits = [&] {
            const size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ > from;
        };
        if (!digits()) return fail("a number needs digits");
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (!digits()) return fail("a number needs digits after '.'");
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!digits()) return fail("a number needs digits in its exponent");
        }
        value.kind_ = JsonValue::Kind::Number;
        const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + at_, value.number_);
        if (error != std::errc() || end != text_.data() + at_) {
            // A number such as 1e999 has the right shape but does not fit a double; going back
            // makes the error point at its start.
            at_ = start;
            return fail("a number out of range");
        }
        return true;
    }

    std::string_view text_;
    size_t at_ = 0;
    std::string error_;
};

// The first match wins when a name is repeated. Null means there is no such member, which is also
// the answer for values that are not objects. The pointer reaches into this value and must not
// outlive it.
const JsonValue* JsonValue::member(std::string_view name) const {
    for (const auto& [key, value] : members_) {
        if (key == name) return &value;
    }
    return nullptr;
}

// Phrased to fit into a message to the user, not as type names.
const char* JsonValue::kindName(Kind kind) {
    switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return "true or false";
    case Kind::Number: return "a number";
    case Kind::String: return "a text in double quotes";
    case Kind::Array: return "a list in [ ]";
    case Kind::Object: return "an object in { }";
    }
    return "?";
}

// The result owns copies of its strings, so the text may be freed afterwards.
JsonParseResult JsonValue::parse(std::string_view text) { return JsonParser(text).run(); }

}  // namespace orvelo::devices::aja
