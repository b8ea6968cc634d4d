/*
 * Parses JSON text into a flat list of nodes in document order instead of a tree. The parser
 * checks the whole text, strings included, and each node records where its content lies, so values
 * are decoded only when asked for. A container's node is followed by those of its content, and its
 * end index tells where they stop. Number text is converted by the two free functions at the end,
 * which give nothing for a value that does not fit.
 */
#include "sync/model/JsonTape.h"

#include "sync/model/Utf8.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace orvelo {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at `at`, or -1.
int codeUnitAt(QByteArrayView raw, qsizetype at) {
    // Checked here so that callers may pass a position at or near the end of the text.
    if (at + 4 > raw.size()) return -1;
    int unit = 0;
    for (qsizetype i = at; i < at + 4; ++i) {
        const int digit = hexDigit(raw[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// Expects a code point that is no surrogate, which walkString ensures by joining or refusing the
// halves. U+00E9 becomes the two bytes C3 A9.
void appendUtf8(QByteArray& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// ASCII that stands for itself inside a string.
bool isPlainCharacter(char c) {
    // char may be signed, and bytes from 0x80 up would then be negative and compare as less than
    // 0x20.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x80 && c != '\\';
}

// Walks the raw bytes of a string between its quotes: checks them and, when `out` is given,
// writes the decoded content. Gives a reason when the string is not well formed.
const char* walkString(QByteArrayView raw, QByteArray* out) {
    qsizetype i = 0;
    while (i < raw.size()) {
        // Plain characters go over in runs: a pushed project is megabytes of them.
        qsizetype run = i;
        while (run < raw.size() && isPlainCharacter(raw[run])) ++run;
        if (out && run > i) out->append(raw.sliced(i, run - i));
        i = run;
        if (i == raw.size()) break;
        const auto c = static_cast<unsigned char>(raw[i]);
        if (c < 0x20) return "a control character inside a string";
        if (c >= 0x80) {
            // A length of 0 means malformed; otherwise the whole sequence is copied at once and
            // skipped.
            const qsizetype length = utf8SequenceAt(raw, i);
            if (length == 0) return "a string that is not UTF-8";
            if (out) out->append(raw.sliced(i, length));
            i += length;
            continue;
        }
        if (c != '\\') {
            if (out) *out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (i + 1 >= raw.size()) return "a string ending in a backslash";
        const char escape = raw[i + 1];
        i += 2;
        char plain = 0;
        switch (escape) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': {
            const int unit = codeUnitAt(raw, i);
            if (unit < 0) return "a \\u escape without four hex digits";
            i += 4;
            char32_t code = static_cast<char32_t>(unit);
            // A high half consumes its partner below, so a low half met here has none before it.
            if (unit >= 0xDC00 && unit <= 0xDFFF) return "a lone low surrogate escape";
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                // i now stands just after the first escape. The second one must follow at once; -1
                // stands for a missing or malformed one and fails the range test below.
                const int low = i + 1 < raw.size() && raw[i] == '\\' && raw[i + 1] == 'u' ? codeUnitAt(raw, i + 2) : -1;
                if (low < 0xDC00 || low > 0xDFFF) return "a high surrogate escape without its low half";
                i += 6;
                code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
            }
            if (out) appendUtf8(*out, code);
            continue;
        }
        default: return "an unknown escape in a string";
        }
        if (out) *out += plain;
    }
    return nullptr;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isIntegerLiteral(QByteArrayView text) { return !text.contains('.') && !text.contains('e') && !text.contains('E'); }

}  // namespace

// Fills the tape's node list in a single pass over the text. Open containers are kept on a stack
// of its own rather than in recursive calls, so deep nesting does not use up the call stack.
class JsonTape::Parser {
public:
    Parser(JsonTape& tape, QByteArrayView text) : tape_(tape), text_(text) {}

    // Each turn of the loop either closes the innermost container or reads one element or member
    // of it. When the value at the top is a scalar, the loop does not run at all.
    bool run() {
        skipWhitespace();
        if (!beginValue()) return false;
        while (!open_.empty()) {
            const Index container = open_.back();
            const bool isObject = tape_.nodes_[container].kind == Kind::object;
            // No node was added since the container opened, so no comma is due before the next
            // value.
            const bool empty = tape_.nodes_.size() == container + 1;
            skipWhitespace();
            if (at(isObject ? '}' : ']')) {
                ++pos_;
                // One past the last node inside, so a reader can step over the container at once.
                // In [1,[2]] the nodes are 0 to 3, and both arrays get the end 4.
                tape_.nodes_[container].end = static_cast<Index>(tape_.nodes_.size());
                open_.pop_back();
                continue;
            }
            // The closing bracket was tested before the comma, so after a comma a value or name
            // must follow: "[1,]" fails with "expected a value".
            if (!empty) {
                if (!at(',')) return fail(isObject ? "expected ',' or '}'" : "expected ',' or ']'");
                ++pos_;
                skipWhitespace();
            }
            if (isObject) {
                // A name becomes a string node of its own directly before its value, so an
                // object's content alternates between the two.
                if (!at('"')) return fail("expected a member name");
                if (!string()) return false;
                skipWhitespace();
                if (!at(':')) return fail("expected ':'");
                ++pos_;
                skipWhitespace();
            }
            if (!beginValue()) return false;
        }
        skipWhitespace();
        // Only whitespace may follow the value; "1 2" is refused here.
        return pos_ == text_.size() || fail("text after the end of the value");
    }

    QString error() const { return error_; }

private:
    bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

    // Returns false so that callers can return its result directly. The message uses the current
    // position, so a caller that wants to name an earlier byte moves pos_ back first.
    bool fail(const char* what) {
        error_ = QStringLiteral("Not valid JSON at byte %1: %2.").arg(pos_).arg(QLatin1StringView(what));
        return false;
    }

    void skipWhitespace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++pos_;
        }
    }

    Index add(Kind kind, qsizetype begin, qsizetype length) {
        // A node takes up at least one byte of the text, so the size limit in parse() also keeps
        // the node count and these casts within range.
        const auto index = static_cast<Index>(tape_.nodes_.size());
        // A new node ends right after itself. That is final for a scalar, while run() overwrites
        // it when a container closes.
        tape_.nodes_.push_back({kind, false, false, static_cast<Index>(begin), static_cast<Index>(length), index + 1});
        return index;
    }

    // A scalar whole, or a container opened (closed later by run()).
    bool beginValue() {
        if (pos_ >= text_.size()) return fail("expected a value");
        switch (text_[pos_]) {
        // The node gets the bracket's own position, and pos_ moves on to the content.
        case '{': open_.push_back(add(Kind::object, pos_++, 0)); return true;
        case '[': open_.push_back(add(Kind::array, pos_++, 0)); return true;
        case '"': return string();
        case 't': return literal("true", Kind::boolean, true);
        case 'f': return literal("false", Kind::boolean, false);
        case 'n': return literal("null", Kind::null, false);
        default: return number();
        }
    }

    bool literal(std::string_view word, Kind kind, bool truth) {
        // What follows the word is not looked at here: "truex" passes and then fails in run() at
        // the "x".
        if (!text_.sliced(pos_).startsWith(QByteArrayView(word.data(), qsizetype(word.size())))) {
            return fail("expected a value");
        }
        tape_.nodes_[add(kind, pos_, qsizetype(word.size()))].truth = truth;
        pos_ += qsizetype(word.size());
        return true;
    }

    bool string() {
        const qsizetype begin = ++pos_;
        bool escaped = false;
        // Looking for the quote byte by byte works in UTF-8, since the bytes of a multi-byte
        // character are all 0x80 or higher.
        while (pos_ < text_.size() && text_[pos_] != '"') {
            if (text_[pos_] == '\\') {
                escaped = true;
                ++pos_;  // the escaped character cannot end the string
            }
            ++pos_;
        }
        // A backslash as the last byte takes pos_ one past the end, so the test is not for
        // equality.
        if (pos_ >= text_.size()) return fail("a string without its closing quote");
        const QByteArrayView raw = text_.sliced(begin, pos_ - begin);
        // Checking the string now, without output, is what lets utf8() decode it later and ignore
        // the result.
        if (const char* problem = walkString(raw, nullptr)) {
            pos_ = begin;
            return fail(problem);
        }
        // The node covers the content without its quotes. The flag tells later readers whether the
        // raw bytes are already the text.
        tape_.nodes_[add(Kind::string, begin, raw.size())].escaped = escaped;
        ++pos_;
        return true;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool number() {
        const qsizetype begin = pos_;
        const auto digits = [this] {
            const qsizetype first = pos_;
            while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
            return pos_ - first;
        };
        if (at('-')) ++pos_;
        // A leading zero stands alone: of "01" only the "0" is taken, and run() then refuses the
        // "1".
        if (at('0')) {
            ++pos_;
        } else if (digits() == 0) {
            pos_ = begin;
            return fail("expected a value");
        }
        if (at('.')) {
            ++pos_;
            if (digits() == 0) return fail("a number without digits after its point");
        }
        if (at('e') || at('E')) {
            ++pos_;
            if (at('+') || at('-')) ++pos_;
            if (digits() == 0) return fail("a number without digits in its exponent");
        }
        add(Kind::number, begin, pos_ - begin);
        return true;
    }

    JsonTape& tape_;
    QByteArrayView text_;
    qsizetype pos_ = 0;
    // Indices of the containers still open, innermost last; an index stays valid while the node
    // list grows.
    std::vector<Index> open_;
    QString error_;
};

std::optional<JsonTape> JsonTape::parse(QByteArrayView text, QString* error) {
    // Node positions are 32-bit; no frame comes near that.
    if (text.size() >= std::numeric_limits<Index>::max()) {
        if (error) *error = QStringLiteral("The JSON text is too large.");
        return std::nullopt;
    }
    // The parser writes into this tape through a reference, and a partly filled tape is dropped on
    // failure.
    JsonTape tape(text);
    Parser parser(tape, text);
    if (!parser.run()) {
        if (error) *error = parser.error();
        return std::nullopt;
    }
    return tape;
}

QByteArray JsonTape::utf8(Index node) const {
    const QByteArrayView content = raw(node);
    if (!nodes_[node].escaped) return content.toByteArray();
    QByteArray out;
    out.reserve(content.size());
    walkString(content, &out);
    return out;
}

bool JsonTape::textEquals(Index node, std::string_view name) const {
    const QByteArrayView wanted(name.data(), qsizetype(name.size()));
    return nodes_[node].escaped ? utf8(node) == wanted : raw(node) == wanted;
}

std::optional<qint64> wholeNumberOf(QByteArrayView text) {
    const char* const end = text.data() + text.size();
    // Plain integers skip the detour through double, which would round beyond 2^53:
    // 9007199254740993 stays exact. One too large for 64 bits gives nothing.
    if (isIntegerLiteral(text)) {
        qint64 value = 0;
        const auto [stop, status] = std::from_chars(text.data(), end, value);
        if (status != std::errc() || stop != end) return std::nullopt;
        return value;
    }
    // A point or exponent is accepted when the value is whole: "1e3" gives 1000 and "2.0" gives 2,
    // but "2.5" gives nothing.
    const std::optional<double> value = finiteNumberOf(text);
    // 2^63 itself is out of range; every double below it in magnitude converts exactly.
    constexpr double kLimit = 9223372036854775808.0;
    if (!value || std::trunc(*value) != *value || *value < -kLimit || *value >= kLimit) return std::nullopt;
    return static_cast<qint64>(*value);
}

std::optional<double> finiteNumberOf(QByteArrayView text) {
    const char* const end = text.data() + text.size();
    double value = 0;
    const auto [stop, status] = std::from_chars(text.data(), end, value);
    // "1e999" fails by its status and trailing text by the stop position. from_chars also reads
    // "inf" and "nan", which the last test refuses.
    if (status != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace orvelo
