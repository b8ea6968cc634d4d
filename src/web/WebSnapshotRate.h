#pragma once

// How often a web page is snapshotted, and the smoothed costs that decide it. Pure
// functions of values; times are passed in, never read here. Any thread.

namespace orvelo::WebSnapshotRate {

// Snapshots per second for an output running at `outputFrameRate`: the output's rate,
// but at least 1 and never above 30. A rate that is not a number counts as 1.
double loopRate(double outputFrameRate);

// Whether the loop runs at half `rate` after a frame cost (snapshot plus push) of `costMs`.
// Half rate starts when the cost exceeds 75 % of the frame interval and ends only when it
// falls below 35 %; in between the loop keeps what it had.
bool halfRateAfter(bool halfRate, double costMs, double rate);

// Seconds from one snapshot to the next; never more than 1.
double snapshotInterval(double rate, bool halfRate);

// A smoothed time after one more measurement: the first measurement (average 0) is taken
// as it is, later ones count one tenth.
double smoothedMs(double averageMs, double sampleMs);

// Frames per second over the 5-second statistics window in which `framesInWindow`
// pushes completed.
double windowFps(int framesInWindow);

// The width in pixels a snapshot is asked for in a `width` x `height` raster: a 16:9
// picture of the raster's height, but never wider than the raster.
int snapshotPixelWidth(int width, int height);

// The same width in the page's points, for a window whose pixels per point are
// `backingScale` (below 1 counts as 1).
double snapshotPointWidth(int width, int height, double backingScale);

}  // namespace orvelo::WebSnapshotRate
