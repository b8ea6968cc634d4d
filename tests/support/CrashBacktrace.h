#pragma once

// A test binary that aborts or faults prints the stack of the thread it happened on, so that
// a crash seen once on a loaded machine can be told apart from the next one.

namespace orvelo::test {

void printBacktraceOnCrash();

}  // namespace orvelo::test
