#pragma once

namespace orvelo {

// Playlist rows read a media file's information, and a still's header, through the engine
// from now on.
// Called once at start-up, before rows are built on other threads.
void installEngineMetadataProbe();

}  // namespace orvelo
