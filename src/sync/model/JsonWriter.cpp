/*
 * Builds JSON by appending tokens to one byte buffer, with a single comma flag in place of a stack
 * of open containers. Every value and name first passes separate(), which writes the comma the
 * flag asks for; opening a bracket or writing a name clears the flag, closing a bracket sets it.
 * Balance and order are the caller's duty, as nothing here checks them. A failed write sets
 * failed_ for good and leaves the text broken off, so ask failed() before using take().
 */
#include "sync/model/JsonWriter.h"

#include "sync/model/Utf8.h"

#include <QString>

#include <charconv>
#include <cmath>

namespace orvelo {

namespace {

bool needsNoEscape(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
}

}  // namespace

void JsonWriter::separate() {
    if (needsComma_) out_ += ',';
    needsComma_ = true;
}

void JsonWriter::open(char bracket) {
    separate();
    out_ += bracket;
    needsComma_ = false;
}

// No separate() here, so an empty container comes out as {} or []. The flag is set because the
// closed container is itself a value that a sibling may follow.
void JsonWriter::close(char bracket) {
    out_ += bracket;
    needsComma_ = true;
}

void JsonWriter::beginObject() { open('{'); }
void JsonWriter::endObject() { close('}'); }
void JsonWriter::beginArray() { open('['); }
void JsonWriter::endArray() { close(']'); }

void JsonWriter::name(std::string_view name) {
    // The name is escaped like a string value and takes the comma, so its value must not:
    // {"a":1,"b":2}.
    utf8Text(QByteArrayView(name.data(), qsizetype(name.size())));
    out_ += ':';
    needsComma_ = false;
}

void JsonWriter::integer(qint64 value) {
    separate();
    out_ += QByteArray::number(value);
}

void JsonWriter::number(double value) {
    separate();
    if (!std::isfinite(value)) {
        failed_ = true;
        return;
    }
    // The shortest text that reads back as the same double.
    char buffer[32];
    // The buffer cannot overflow: the longest such text, as in -2.2250738585072014e-308, has 24
    // characters.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, written.ptr - buffer);
}

void JsonWriter::boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
}

void JsonWriter::null() {
    separate();
    out_ += "null";
}

void JsonWriter::text(QStringView value) { utf8Text(value.toUtf8()); }

void JsonWriter::utf8Text(QByteArrayView value) {
    separate();
    static constexpr char kHex[] = "0123456789abcdef";
    out_.reserve(out_.size() + value.size() + 2);
    out_ += '"';
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Characters that need no escape go over in runs: a pushed project is megabytes of them.
        qsizetype run = i;
        while (run < value.size() && needsNoEscape(value[run])) ++run;
        if (run > i) {
            out_.append(value.sliced(i, run - i));
            i = run;
            if (i == value.size()) break;
        }
        const char c = value[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            // Text the peer could not read is never sent.
            const qsizetype length = utf8SequenceAt(value, i);
            if (length == 0) {
                failed_ = true;
                return;
            }
            out_.append(value.sliced(i, length));
            // The loop's own ++i takes the last byte of the sequence.
            i += length - 1;
            continue;
        }
        switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out_ += "\\u00";
                out_ += kHex[c >> 4];
                out_ += kHex[c & 0xF];
            } else {
                out_ += c;
            }
        }
    }
    out_ += '"';
}

}  // namespace orvelo
