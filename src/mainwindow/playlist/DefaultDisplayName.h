#pragma once

// The name a row has when nobody named it.

#include "model/PlaylistItem.h"

#include <QString>

namespace orvelo {

// A web row with an address: its host; a folder: its file name; any other row: the last
// component of its URL without the extension.
QString defaultDisplayName(const PlaylistItem& item);

}  // namespace orvelo
