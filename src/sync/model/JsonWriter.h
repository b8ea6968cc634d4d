#pragma once

// A compact JSON writer: no whitespace, members in the order written. A number that is not
// finite, or bytes that are not UTF-8, cannot be written; the writer remembers that, and the
// caller drops the text.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <string_view>

namespace orvelo {

class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void name(std::string_view name);

    void integer(qint64 value);
    void number(double value);
    void boolean(bool value);
    void null();
    void text(QStringView value);
    void utf8Text(QByteArrayView value);

    bool failed() const { return failed_; }
    QByteArray take() { return std::move(out_); }

private:
    void separate();
    void open(char bracket);
    void close(char bracket);

    QByteArray out_;
    bool needsComma_ = false;
    bool failed_ = false;
};

}  // namespace orvelo
