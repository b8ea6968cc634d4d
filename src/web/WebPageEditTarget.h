#pragma once

// What the web-page sheet edits: a new web row (into a folder or at the end) or an existing
// web row, with the address and name it opens with. Each opening of the sheet gets its own id.

#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace orvelo {

struct WebPageEditTarget {
    struct Add {
        std::optional<QUuid> intoFolder;
        friend bool operator==(const Add&, const Add&) = default;
    };
    struct Edit {
        QUuid itemID;
        friend bool operator==(const Edit&, const Edit&) = default;
    };

    QUuid id = QUuid::createUuid();
    std::variant<Add, Edit> mode;
    QString urlString;
    QString name;

    friend bool operator==(const WebPageEditTarget&, const WebPageEditTarget&) = default;
};

}  // namespace orvelo
