#pragma once

// Ties the clock channel to the control link, on the main thread: the pairing's link secret
// keys the clock's datagrams, the link's hello advertises the clock's port and health, and
// the Primary's new listener makes the link announce itself again. Both objects must outlive
// the application's event loop (they are the shared ones).

namespace orvelo {

class SyncClock;
class SyncEngine;

void connectClockToLink(SyncClock& clock, SyncEngine& engine);

}  // namespace orvelo
