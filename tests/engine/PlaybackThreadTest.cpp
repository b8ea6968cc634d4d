/*
 * Starts a PlaybackThread for each of three roles and lets the thread itself report the name and
 * scheduling it ended up with. runAs() carries that report back, and the test compares it with
 * what the role should give. Whether real-time scheduling is expected depends on the log: a
 * "[SCHED]" line means the system refused it, and SCHED_OTHER is then the right answer.
 */
#include "engine/playback/PlaybackThread.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <string>

#include "log/Log.h"

namespace orvelo::engine {
namespace {

struct Observed {
    std::string name;
    int policy = -1;
    int priority = -1;
};

Observed runAs(PlaybackThreadRole role) {
    Observed observed;
    PlaybackThread thread;
    thread.start(
        [&] {
            // Linux allows a thread name 15 characters and a terminator; "ORVELO idle out" uses
            // all of them.
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            observed.name = name;
            sched_param parameters{};
            pthread_getschedparam(pthread_self(), &observed.policy, &parameters);
            observed.priority = parameters.sched_priority;
        },
        role);
    // The thread writes to observed by reference, so it must end before observed is read.
    thread.join();
    EXPECT_FALSE(thread.active());
    return observed;
}

TEST(PlaybackThread, RunsWithTheSchedulingAndNameOfItsRole) {
    // Must exist before the threads start, so that a refusal they log is caught.
    log::Recorder recorder;
    const Observed emit = runAs(PlaybackThreadRole::Emit);
    const Observed decoder = runAs(PlaybackThreadRole::Decoder);
    const Observed idle = runAs(PlaybackThreadRole::IdleOutput);
    EXPECT_EQ(emit.name, "ORVELO emit");
    EXPECT_EQ(decoder.name, "ORVELO decoder");
    EXPECT_EQ(idle.name, "ORVELO idle out");
    EXPECT_EQ(decoder.policy, SCHED_OTHER);
    if (recorder.linesTagged("[SCHED]").empty()) {
        EXPECT_EQ(emit.policy, SCHED_RR);
        EXPECT_EQ(emit.priority, sched_get_priority_max(SCHED_RR));
        EXPECT_EQ(idle.policy, SCHED_RR);
    } else {
        // Real-time refused: said once, and the thread ran anyway.
        EXPECT_EQ(emit.policy, SCHED_OTHER);
        EXPECT_LE(recorder.linesTagged("[SCHED]").size(), 1u);
    }
}

}  // namespace
}  // namespace orvelo::engine
