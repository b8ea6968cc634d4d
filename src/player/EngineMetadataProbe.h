#pragma once

namespace orvelo {

// Playlist rows read a media file's information through the engine's probe from now on.
// Called once at start-up, before rows are built on other threads.
void installEngineMetadataProbe();

}  // namespace orvelo
