#pragma once

// Judging a case whose point is keeping pace in real time on a machine that other work
// may load: a failure seen while the machine held the case's threads off the processors
// longer than the promise's own tolerance says nothing of the behaviour, so that attempt
// is set aside and the case runs again.

#include <chrono>
#include <functional>

#include "SchedulingJitterProbe.h"

namespace orvelo::test {

// Runs `attempt` under a fresh SchedulingJitterProbe, up to `attempts` times. An attempt
// that keeps its promise passes the case. One that fails while no stall was longer than
// `tolerance` fails the case with its failures. One that fails through a longer stall is
// set aside and the case runs again; when every attempt was stalled so, the case is
// skipped, naming the stall, for it could not be judged. Built with AddressSanitizer, an
// attempt that fails without such a stall runs again too, unless it was the last. The
// attempt may take its own margin from the probe (e.g. an instant late by the longest stall).
void judgeWhileMachineKeepsTime(std::chrono::nanoseconds tolerance,
                                const std::function<void(const SchedulingJitterProbe&)>& attempt, int attempts = 4);

}  // namespace orvelo::test
