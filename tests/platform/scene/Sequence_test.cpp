/*
 * Runs coroutine sequences through real frames and checks in which frame each wait lets them go
 * on. Runner's coroutines append words and frame numbers to its trace, and the tests compare that
 * trace after stepping a fixture whose frames last 0.1 s. Starting a sequence runs it on the spot
 * up to its first wait; from then on the frame step resumes it. Counted locals show whether ending
 * a sequence, by a stop or through its owner, also unwinds the sequences nested in it. The last
 * test counts allocations once the pools are warm.
 */
#include "platform/scene/Sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"
#include "support/AllocationCounter.h"
#include "support/SceneFixture.h"

using namespace Platform;
using TestSupport::SceneFixture;

namespace {

// Counts live instances, so a test can see that a sequence's locals were destroyed.
struct Counted {
    // Shared by all instances and tests, so a test sets it to 0 before it starts counting.
    static inline int alive = 0;
    Counted() { ++alive; }
    // Copies have to count as well, since their destructors subtract one too.
    Counted(const Counted&) { ++alive; }
    ~Counted() { --alive; }
};

class Runner : public Component {
public:
    std::vector<std::string> trace;

    Sequence WaitGame(float s) {
        trace.push_back("start");
        co_await WaitSeconds(s);
        // The frame number in the entry is what the tests check: "resumed@3" means the third Step
        // resumed it.
        trace.push_back("resumed@" + std::to_string(Time::FrameCount()));
    }
    Sequence WaitReal(float s) {
        co_await WaitRealtime(s);
        trace.push_back("real@" + std::to_string(Time::FrameCount()));
    }
    Sequence Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame();
            trace.push_back("frame@" + std::to_string(Time::FrameCount()));
        }
    }
    Sequence Child() {
        trace.push_back("child-start");
        co_await WaitSeconds(0.2f);
        trace.push_back("child-end@" + std::to_string(Time::FrameCount()));
    }
    Sequence Parent() {
        trace.push_back("parent-start");
        // Awaiting a Sequence runs the child at once up to its own first wait. The parent goes on
        // in the same frame in which the child ends.
        co_await Child();
        trace.push_back("parent-after@" + std::to_string(Time::FrameCount()));
        co_await Child();  // a second nested wait
        trace.push_back("parent-end@" + std::to_string(Time::FrameCount()));
    }
    // Each run keeps two Counted objects alive, one here and one in Nested, whose wait of 100 s
    // outlasts every test. Both frames must be destroyed for the count to fall back.
    Sequence Holding() {
        Counted local;
        co_await Nested();
        trace.push_back("never");
    }
    Sequence Nested() {
        Counted inner;
        co_await WaitSeconds(100);
    }
    Sequence Reused() {
        // One named wait is awaited twice, so each await has to measure from its own start; a
        // deadline kept from the first would let the second pass too early.
        WaitSeconds wait(0.1f);
        co_await wait;
        trace.push_back("one@" + std::to_string(Time::FrameCount()));
        co_await wait;
        trace.push_back("two@" + std::to_string(Time::FrameCount()));
    }
    // StartSequence returns only after the first step has run, so self is not yet set during that
    // step. StopsItself therefore waits one frame before it uses it.
    SequenceHandle self;
    Sequence StopsItself() {
        co_await NextFrame();
        trace.push_back("before");
        // The stop does not cut off the running code. The sequence carries on to its next co_await
        // and ends there, so "after" is not reached.
        StopSequence(self);
        co_await NextFrame();
        trace.push_back("after");
    }
    Sequence Loop() {
        for (;;) co_await NextFrame();
    }
    Sequence Tick() { co_await NextFrame(); }
};

class Sequences : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.Load(R"({"objects": [{"name": "Host"}]})"));
        // The scene owns the component, so this pointer holds only as long as Host exists.
        runner = f.Find("/Host")->AddComponent<Runner>();
    }
    SceneFixture f{0.1};
    Runner* runner = nullptr;
};

TEST_F(Sequences, TheFirstStepRunsAtOnce) {
    runner->StartSequence(runner->WaitGame(1));
    EXPECT_EQ(runner->trace, (std::vector<std::string>{"start"}));
}

TEST_F(Sequences, GameTimeWaitResumesAtTheFirstFrameWithEnoughTimeAndNeverInTheStartingFrame) {
    // With frames of 0.1 s, a wait of 0.25 s is still short after two frames and done at 0.3 s, in
    // frame 3. Zero still costs one frame, and 1.0 s has to end in frame 10 exactly, without
    // rounding in the summed time pushing it to 11.
    struct Case {
        float seconds;
        const char* expected;
    } cases[] = {{0, "resumed@1"}, {0.05f, "resumed@1"}, {0.1f, "resumed@1"}, {0.25f, "resumed@3"}, {1.0f, "resumed@10"}};
    for (auto c : cases) {
        // A fresh fixture for each case starts the frame count again, so the expected numbers do
        // not depend on earlier cases.
        SceneFixture g{0.1};
        ASSERT_TRUE(g.Load(R"({"objects": [{"name": "Host"}]})"));
        auto* r = g.Find("/Host")->AddComponent<Runner>();
        r->StartSequence(r->WaitGame(c.seconds));
        g.Step(12);
        ASSERT_EQ(r->trace.size(), 2u) << c.seconds;
        EXPECT_EQ(r->trace[1], c.expected) << "wait of " << c.seconds << " s";
    }
}

TEST_F(Sequences, ScaleZeroFreezesGameTimeWaitsButNotRealTimeWaits) {
    runner->StartSequence(runner->WaitGame(0.3f));
    runner->StartSequence(runner->WaitReal(0.3f));
    // Set after both waits began, so a running wait has to follow the scale as it changes. Real
    // time goes on and ends its wait in frame 3.
    Time::SetTimeScale(0);
    f.Step(10);
    EXPECT_EQ(runner->trace, (std::vector<std::string>{"start", "real@3"}));
    Time::SetTimeScale(1);
    // The ten frozen frames added no game time, so the full 0.3 s is still due: three more frames,
    // ending in frame 13.
    f.Step(3);
    EXPECT_EQ(runner->trace.back(), "resumed@13");
}

TEST_F(Sequences, NextFrameResumesOncePerFrame) {
    runner->StartSequence(runner->Frames(3));
    // Frames waits before it records anything, so starting it leaves no entry.
    EXPECT_TRUE(runner->trace.empty());
    f.Step(5);
    EXPECT_EQ(runner->trace, (std::vector<std::string>{"frame@1", "frame@2", "frame@3"}));
}

TEST_F(Sequences, ANestedSequenceRunsAtOnceAndItsParentResumesWhenItEnds) {
    runner->StartSequence(runner->Parent());
    EXPECT_EQ(runner->trace, (std::vector<std::string>{"parent-start", "child-start"}));
    // The first child ends in frame 2, and the parent starts the second one in that same frame, so
    // its 0.2 s run to frame 4. The two spare frames would show anything resumed too often.
    f.Step(6);
    EXPECT_EQ(runner->trace, (std::vector<std::string>{"parent-start", "child-start", "child-end@2", "parent-after@2",
                                                       "child-start", "child-end@4", "parent-end@4"}));
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 0u);
}

TEST_F(Sequences, AWaitObjectCanBeAwaitedAgain) {
    runner->StartSequence(runner->Reused());
    f.Step(3);
    EXPECT_EQ(runner->trace, (std::vector<std::string>{"one@1", "two@2"}));
}

TEST_F(Sequences, DestroyingTheOwnerEndsItsSequencesAndRunsTheirLocalsDestructors) {
    Counted::alive = 0;
    runner->StartSequence(runner->Holding());
    runner->StartSequence(runner->Holding());
    // Two sequences with two locals each.
    EXPECT_EQ(Counted::alive, 4);
    f.runtime.Destroy(runner->Owner());
    EXPECT_EQ(Counted::alive, 4) << "destruction is deferred to the end of the frame";
    // This Step destroys the runner along with its object, so the checks after it go through f and
    // the static count only.
    f.Step();
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 0u);
}

TEST_F(Sequences, StopSequenceEndsOneAndLeavesTheOthers) {
    Counted::alive = 0;
    SequenceHandle a = runner->StartSequence(runner->Holding());
    SequenceHandle b = runner->StartSequence(runner->Frames(100));
    runner->StopSequence(a);
    // Unlike destroying the owner, a stop from outside unwinds the sequence and its nested one at
    // once, with no Step needed.
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_FALSE(f.runtime.Sequences().IsRunning(a));
    EXPECT_TRUE(f.runtime.Sequences().IsRunning(b));
    runner->StopSequence(a);  // stale handle: ignored
    f.Step(2);
    // Both entries come from the sequence left running, one for each frame.
    EXPECT_EQ(runner->trace.size(), 2u);
}

TEST_F(Sequences, ASequenceThatStopsItselfEndsAtItsNextWait) {
    runner->self = runner->StartSequence(runner->StopsItself());
    f.Step(2);
    EXPECT_EQ(runner->trace, (std::vector<std::string>{"before"}));
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 0u);
}

TEST_F(Sequences, AWarmStartAndEachWaitAllocateNothing) {
    // Warm the frame pool, the scheduler's lists and the record table up to the peak used below.
    for (int i = 0; i < 8; ++i) runner->StartSequence(runner->Tick());
    // The first of these frames ends all eight ticks, leaving their storage free to be used again.
    f.Step(2);
    // Stays waiting throughout, so the measured frame has a wait that is renewed as well as waits
    // that end. With the four ticks below the peak is five sequences, within the eight warmed up.
    runner->StartSequence(runner->Loop());
    f.Step(2);

    TestSupport::AllocationScope starts;
    for (int i = 0; i < 4; ++i) runner->StartSequence(runner->Tick());
    EXPECT_EQ(starts.Count(), 0u) << "allocations per warm start";

    TestSupport::AllocationScope waits;
    f.Step();  // resumes every wait: the four ticks end, the loop waits again
    EXPECT_EQ(waits.Count(), 0u) << "allocations per wait";
    // The one still running is the loop.
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 1u);
}

}  // namespace
