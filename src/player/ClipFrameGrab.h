#pragma once

// A picture of a clip for its thumbnail, taken by the engine: any thread; a file that stops
// answering fails after the engine's read deadline instead of holding the caller.

#include <QImage>
#include <QSize>
#include <QString>

namespace orvelo {

// The picture at `seconds` into the file, fitted within `maxSize` with its shape kept and
// never enlarged; a null image when the file gives none.
QImage grabClipFrame(const QString& path, double seconds, QSize maxSize);

}  // namespace orvelo
