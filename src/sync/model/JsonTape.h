#pragma once

// A JSON text checked whole and laid out flat: one node per value and per member name, in
// document order, each container knowing where its contents end. Parsing, walking and
// destroying it never recurse, so a peer's deep nesting costs memory in proportion to its
// size and nothing more. Strings are checked (escapes, UTF-8) while parsing and decoded only
// when read; numbers keep their text, so that a reader takes each at its own type.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orvelo {

class JsonTape {
public:
    enum class Kind : std::uint8_t { object, array, string, number, boolean, null };
    using Index = std::uint32_t;

    // The tape of `text`, which must outlive it; none, with a reason in `error`, when the text
    // is not one JSON value (surrounded by whitespace at most).
    static std::optional<JsonTape> parse(QByteArrayView text, QString* error);

    static constexpr Index root() { return 0; }
    Kind kind(Index node) const { return nodes_[node].kind; }
    // The index just past a node and everything inside it: its next sibling's, if any.
    Index after(Index node) const { return nodes_[node].end; }

    // An object's members, as pairs of name and value nodes in document order.
    template <typename Visit>
    void forEachMember(Index object, Visit visit) const {
        for (Index name = object + 1; name < after(object); name = after(name + 1)) visit(name, name + 1);
    }
    template <typename Visit>
    void forEachElement(Index array, Visit visit) const {
        for (Index element = array + 1; element < after(array); element = after(element)) visit(element);
    }

    bool boolean(Index node) const { return nodes_[node].truth; }
    // A string node's decoded content.
    QByteArray utf8(Index node) const;
    QString text(Index node) const { return QString::fromUtf8(utf8(node)); }
    // Whether a string node's decoded content is exactly `name`.
    bool textEquals(Index node, std::string_view name) const;
    // A number node's text as written ("-12", "1.5e3").
    QByteArrayView numberText(Index node) const { return raw(node); }

private:
    struct Node {
        Kind kind;
        bool escaped;  // a string with backslash escapes: its raw bytes are not its content
        bool truth;
        Index begin;  // the raw bytes of a string (between its quotes) or a number
        Index length;
        Index end;
    };
    class Parser;

    explicit JsonTape(QByteArrayView text) : text_(text) {}
    QByteArrayView raw(Index node) const { return text_.sliced(nodes_[node].begin, nodes_[node].length); }

    QByteArrayView text_;
    std::vector<Node> nodes_;
};

// A number's text as a signed 64-bit whole number: an integer literal within range, or any
// other number whose value is whole and within range ("1.0", "2e3"); none otherwise.
std::optional<qint64> wholeNumberOf(QByteArrayView numberText);
// A number's text as a double; none when no finite double holds it ("1e400").
std::optional<double> finiteNumberOf(QByteArrayView numberText);

}  // namespace orvelo
