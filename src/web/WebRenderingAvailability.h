#pragma once

// Whether this machine can render web rows at all. The web engine's sandbox refuses to run
// as root and takes the whole application down with it, so no page is ever started then;
// the rows show offline and say why.

#include <QString>

#include <optional>

namespace orvelo {

// Why web pages cannot be rendered here, for the operator; nothing when they can.
std::optional<QString> webRenderingBlocker();

}  // namespace orvelo
