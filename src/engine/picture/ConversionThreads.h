#pragma once

// How a clip's reader shares the processor: frame threads for the video decoder, and
// threads that scale and pack each decoded picture. Together they leave cores for the
// emit thread, a second reader (next clip, reverse play) and the application.

namespace orvelo::engine {

// Frame threads for a clip's video decoder: all cores but two, at least two (one on one core).
int decoderFrameThreadCount();
// Threads, the reader's own among them, that share the conversion of one picture of
// `width` × `height`: half the cores, one to four; one below 720p, where waking helpers
// costs more than they save.
int conversionThreadCount(int width, int height);

}  // namespace orvelo::engine
