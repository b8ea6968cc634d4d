#pragma once

// What parsing a JSON text into a QJsonDocument takes in memory, told from the text alone
// without parsing it: a few megabytes of text can hold millions of empty objects or zeros,
// each many times larger parsed than written.

#include <QByteArrayView>

namespace orvelo {

// An estimate that errs high: the parsed values, their containers and their texts.
qint64 jsonParseBytes(QByteArrayView json);

}  // namespace orvelo
