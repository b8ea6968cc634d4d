#pragma once

// Qt's painter hands the rows of a tall fill (a scroll bar's groove, a large picture) to
// the threads of the application's shared pool. Making those threads costs the window's
// thread several milliseconds, and by default they quit after half a minute of rest, so a
// show opened after a quiet spell paid that cost again in its first paint.

namespace orvelo {

// Starts every thread of the shared pool now and keeps them for the life of the
// application. Called once at start-up, before a window paints.
void keepPaintingThreadsReady();

}  // namespace orvelo
