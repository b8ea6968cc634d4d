#pragma once

// One output the engine could send the programme to, as the Output panel lists it. The
// application fills these from the engine's output list; the panel never scans itself.

#include <QList>
#include <QString>

#include <cstdint>

namespace orvelo {

enum class OutputTargetVendor { aja, blackmagic, externalDisplay };

struct OutputTarget {
    QString name;
    OutputTargetVendor vendor = OutputTargetVendor::aja;
    // Among the outputs of its vendor; for a DeckLink, the index its details are read by.
    qint64 vendorIndex = 0;
    // "aja:…", "bmd:…" or "display:…": what the settings store.
    QString stableID;

    bool operator==(const OutputTarget&) const = default;
};

}  // namespace orvelo
