/*
 * Bumps a counter, shared with the installed hook, whenever a reader call opens media.
 */
#include "OpenCounter.h"

namespace orvelo::engine::test {

OpenCounter::OpenCounter()
    : seam_([opens = opens_](const ReaderCallSite& site) {
          if (site.call == ReaderCall::Open) ++*opens;
          return ReaderFaultAction{};
      }) {}

}  // namespace orvelo::engine::test
