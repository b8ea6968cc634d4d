#pragma once

// How a clip's reader shares the processor: frame threads for the video decoder, and
// threads that scale and pack each decoded picture. They work only while the frame
// queue has room, so a clip that asks little of the processor takes little of it; the
// emit thread, at real-time priority where the system allows it, goes before them
// whenever a frame is due.

namespace orvelo::engine {

// Frame threads for a clip's video decoder: one per core, at most 16.
int decoderFrameThreadCount();
// Threads, the reader's own among them, that share the conversion of one picture of
// `width` × `height`: half the cores, one to four; one below 720p, where waking helpers
// costs more than they save.
int conversionThreadCount(int width, int height);

}  // namespace orvelo::engine
