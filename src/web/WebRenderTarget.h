#pragma once

// One web-page row to render: the row's id, its key (the path of the row's placeholder
// file, under which the engine keeps the page's frames) and the page's normalised address.

#include <QString>
#include <QUuid>

namespace orvelo {

struct WebRenderTarget {
    QUuid id;
    QString rowKey;
    QString urlString;
    friend bool operator==(const WebRenderTarget&, const WebRenderTarget&) = default;
};

}  // namespace orvelo
