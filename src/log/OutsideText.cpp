#include "log/Log.h"

#include <algorithm>
#include <optional>

namespace orvelo::log {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// One UTF-8 character at the front of `text`: its code point and width, or none when the
// front byte does not begin a well-formed character (overlong, a surrogate, past U+10FFFF).
struct Character {
    char32_t codePoint;
    std::size_t width;
};

std::optional<Character> frontCharacter(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return Character{lead, 1};
    std::size_t width = 0;
    char32_t codePoint = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        width = 2, codePoint = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        width = 3, codePoint = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        width = 4, codePoint = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < width) return std::nullopt;
    for (std::size_t i = 1; i < width; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return std::nullopt;
    return Character{codePoint, width};
}

// Characters that end a line for some reader, drive a terminal, or turn the line's text
// around on screen: controls (C0, DEL and C1), the line and paragraph separators and the
// direction marks, embeddings, overrides and isolates.
bool needsEscape(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

void appendByteEscape(unsigned char byte, std::string& out) {
    switch (byte) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

void appendCodePointEscape(char32_t codePoint, std::string& out) {
    out += "\\u{";
    bool leading = true;
    for (int shift = 20; shift >= 0; shift -= 4) {
        const unsigned digit = (codePoint >> shift) & 0xF;
        if (leading && digit == 0 && shift > 0) continue;
        leading = false;
        out += kHex[digit];
    }
    out += '}';
}

// Appends the front character of `text`, escaped when it must be; gives the bytes it took.
std::size_t appendFront(std::string_view text, std::string& out) {
    const std::optional<Character> character = frontCharacter(text);
    if (!character) {
        appendByteEscape(static_cast<unsigned char>(text.front()), out);
        return 1;
    }
    if (character->codePoint == U'\\') {
        out += "\\\\";  // so that an escape in the text cannot pass for one of ours
    } else if (character->codePoint < 0x80 && needsEscape(character->codePoint)) {
        appendByteEscape(static_cast<unsigned char>(character->codePoint), out);
    } else if (needsEscape(character->codePoint)) {
        appendCodePointEscape(character->codePoint, out);
    } else {
        out.append(text.substr(0, character->width));
    }
    return character->width;
}

}  // namespace

std::string outsideText(std::string_view text, std::size_t longest) {
    std::string out;
    out.reserve(std::min(text.size(), longest) + 32);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t before = out.size();
        at += appendFront(text.substr(at), out);
        // Whole characters and whole escapes only: the one that does not fit goes.
        if (out.size() > longest) {
            out.resize(before);
            out += format("…[%zu bytes]", text.size());
            return out;
        }
    }
    return out;
}

}  // namespace orvelo::log
