/*
 * Starts coroutines for components, parks them in three wait lists and resumes them once their
 * wait is over. A wait object files its coroutine handle together with the record and generation
 * of the sequence that is running at that moment. Resume judges the waits against the values last
 * given to SetClock. Record slots are reused with a raised generation, which is how old handles
 * and leftover waits are recognised and dropped. The pool and the scheduler use no locks, so they
 * belong to one thread.
 */
#include "platform/scene/Sequence.h"

#include <cassert>
#include <cstdlib>
#include <new>

#include "platform/scene/Component.h"

namespace Platform {

// ---- Frame pool: size classes of 64 bytes up to 4 KiB, free lists, single-threaded. ----
namespace detail {
namespace {
constexpr size_t kGranule = 64;
constexpr size_t kClasses = 64;
// The link lives inside the freed block itself, so the free lists need no memory of their own.
struct FreeNode {
    FreeNode* next;
};
FreeNode* g_free[kClasses] = {};
// Rounds up: 64 bytes give class 1, 65 give class 2. Class 63 (4032 bytes) is the largest that is
// pooled; larger sizes go straight to the heap.
size_t ClassOf(size_t size) { return (size + kGranule - 1) / kGranule; }
}  // namespace

void* SequenceFrameAllocate(size_t size) {
    size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeNode* n = g_free[c]) {
        g_free[c] = n->next;
        return n;
    }
    // Allocates the full class size, not the requested one, so the block can later serve any
    // request of its class.
    return ::operator new(c * kGranule);
}

void SequenceFrameFree(void* p, size_t size) {
    // The size must match the one allocated with, since it alone decides which list the block
    // joins. Pooled blocks stay in their list and do not return to the heap.
    size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto* n = static_cast<FreeNode*>(p);
    n->next = g_free[c];
    g_free[c] = n;
}
}  // namespace detail

// ---- Waits ----
namespace {
// Unscoped, so the values convert to the int template argument of Drain.
enum Clock { kFrame, kGame, kReal };
}  // namespace

// The handle is that of the awaiting coroutine, which may be nested deep inside the started one;
// the scheduler adds the record of the started one.
void WaitSeconds::await_suspend(std::coroutine_handle<> h) const { SequenceScheduler::Current()->WaitGame(h, seconds); }
void WaitRealtime::await_suspend(std::coroutine_handle<> h) const { SequenceScheduler::Current()->WaitReal(h, seconds); }

// ---- Scheduler ----
SequenceScheduler::SequenceScheduler() {
    // Schedulers can nest: the destructor makes the earlier one current again, so they must be
    // destroyed in reverse order of creation.
    previous_ = current_;
    current_ = this;
    nextFrame_.reserve(64);
    gameWaits_.reserve(64);
    realWaits_.reserve(64);
    processing_.reserve(64);
    processingFrames_.reserve(64);
    records_.reserve(64);
    freeRecords_.reserve(64);
}

SequenceScheduler::~SequenceScheduler() {
    StopEverything();
    current_ = previous_;
}

SequenceHandle SequenceScheduler::Start(Component* owner, Sequence sequence) {
    // Release takes the frame away from the Sequence object, so its destructor leaves the frame
    // alone and Finish destroys it later.
    Sequence::Handle h = sequence.Release();
    if (!h) return {};
    uint32_t index;
    if (!freeRecords_.empty()) {
        index = freeRecords_.back();
        freeRecords_.pop_back();
    } else {
        index = static_cast<uint32_t>(records_.size());
        records_.push_back({});
    }
    Record& r = records_[index];
    r.root = h;
    r.owner = owner;
    r.active = true;
    r.stopRequested = false;
    r.resumeDepth = 0;
    ++running_;
    if (owner) owner->sequenceCount_++;
    // Built before Run, because the sequence may end there and raise the generation, or start
    // others and move records_, which would leave r dangling. A sequence that ends without waiting
    // thus returns an already stale handle.
    SequenceHandle handle{index, r.generation};
    Run(index, h);
    return handle;
}

inline void SequenceScheduler::Run(uint32_t index, std::coroutine_handle<> h) {
    // Saved and restored because a running sequence can start another one; waits filed after that
    // must again count for the outer sequence.
    uint32_t saved = current_record_, savedGeneration = current_generation_;
    current_record_ = index;
    current_generation_ = records_[index].generation;
    // A depth above 0 marks the sequence as running, which makes Stop defer instead of destroying
    // a frame in use.
    records_[index].resumeDepth++;
    h.resume();
    // records_ may have grown (a sequence started another): index again.
    Record& r = records_[index];
    r.resumeDepth--;
    current_record_ = saved;
    current_generation_ = savedGeneration;
    // The coroutine is suspended again here, at a wait or at its end, so its frame may be
    // destroyed.
    if (r.resumeDepth == 0 && (r.root.done() || r.stopRequested)) Finish(index);
}

void SequenceScheduler::Finish(uint32_t index) {
    Record& r = records_[index];
    if (!r.active) return;
    // Copied first because the record is released before the frame is destroyed. Destructors of
    // the locals may call the scheduler, and they then find this slot free and the old handle
    // stale.
    Sequence::Handle root = r.root;
    const Component* owner = r.owner;
    r.active = false;
    r.root = {};
    r.owner = nullptr;
    ++r.generation;
    freeRecords_.push_back(index);
    --running_;
    if (owner) const_cast<Component*>(owner)->sequenceCount_--;
    // Destroying the root frame destroys every nested sequence it is awaiting, with their locals.
    root.destroy();
}

void SequenceScheduler::Stop(SequenceHandle handle) {
    // Also turns away a default handle, whose slot is UINT32_MAX.
    if (handle.slot >= records_.size()) return;
    Record& r = records_[handle.slot];
    if (!r.active || r.generation != handle.generation) return;
    if (r.resumeDepth > 0) {
        // The flag is picked up by Run or DrainFrames as soon as the coroutine suspends.
        r.stopRequested = true;
        return;
    }
    Finish(handle.slot);
}

void SequenceScheduler::StopAll(const Component* owner) {
    // The owner's count spares a walk over all records when it has nothing running.
    if (!owner || owner->sequenceCount_ == 0) return;
    for (uint32_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (r.active && r.owner == owner) Stop({i, r.generation});
    }
}

bool SequenceScheduler::IsRunning(SequenceHandle handle) const {
    // A sequence with a pending stop already counts as not running, although its frame lives until
    // its next wait.
    return handle.slot < records_.size() && records_[handle.slot].active &&
           records_[handle.slot].generation == handle.generation && !records_[handle.slot].stopRequested;
}

void SequenceScheduler::StopEverything() {
    for (uint32_t i = 0; i < records_.size(); ++i)
        if (records_[i].active) Finish(i);
    // These waits hold handles to frames that have just been destroyed.
    nextFrame_.clear();
    gameWaits_.clear();
    realWaits_.clear();
}

void SequenceScheduler::WaitGame(std::coroutine_handle<> h, double seconds) {
    assert(current_record_ != UINT32_MAX && "WaitSeconds awaited outside a started sequence");
    // Awaiting 1.5 seconds at game time 10 gives a due time of 11.5. The frame number is kept too,
    // so that a wait of 0 seconds still lasts until a later frame.
    gameWaits_.push_back({current_record_, records_[current_record_].generation, h, frame_, gameTime_ + seconds});
}
void SequenceScheduler::WaitReal(std::coroutine_handle<> h, double seconds) {
    assert(current_record_ != UINT32_MAX && "WaitRealtime awaited outside a started sequence");
    realWaits_.push_back({current_record_, records_[current_record_].generation, h, frame_, realTime_ + seconds});
}

// Stopping does not search the wait lists, so leftovers are sorted out here: a wait filed under
// generation 3 is dropped once its slot has moved on to 4.
bool SequenceScheduler::Alive(const Waiter& w) const {
    const Record& r = records_[w.record];
    return r.active && r.generation == w.generation && !r.stopRequested;
}

template <int Clock>
void SequenceScheduler::Drain(std::vector<Waiter>& live) {
    // Waits added while resuming go to `live` and wait for a later frame; the list being walked
    // is a separate buffer. Both keep their capacity, so a warm frame allocates nothing.
    constexpr double kSlack = 1e-6;  // absorbs the rounding of summed frame deltas
    processing_.swap(live);
    for (const Waiter& w : processing_) {
        if (!Alive(w)) continue;
        bool due = w.startFrame < frame_;
        // With the slack, a wait until 11.5 is already due at 11.4999995. While game time stands
        // still, the wait just goes back into the list.
        if constexpr (Clock == kGame) due = due && gameTime_ + kSlack >= w.until;
        if constexpr (Clock == kReal) due = due && realTime_ + kSlack >= w.until;
        if (due)
            Run(w.record, w.handle);
        else
            live.push_back(w);
    }
    processing_.clear();
}

// Must run before Resume in each frame: without a higher frame number, waits filed since the last
// call never become due.
void SequenceScheduler::SetClock(uint64_t frame, double gameTime, double realTime) {
    frame_ = frame;
    gameTime_ = gameTime;
    realTime_ = realTime;
}

void SequenceScheduler::DrainFrames() {
    // As Drain, for next-frame waits: every wait from an earlier frame is due. Nothing is
    // resuming here (resumeDepth is 0 for every record), which keeps the per-resume work small.
    processingFrames_.swap(nextFrame_);
    // Saved once around the whole loop, since each pass sets both values anew and a nested Run
    // restores what it changes.
    const uint32_t saved = current_record_, savedGeneration = current_generation_;
    for (const FrameWaiter& w : processingFrames_) {
        Record* r = &records_[w.record];
        if (!r->active || r->generation != w.generation || r->stopRequested) continue;
        // True for a wait filed earlier in this same frame, for example by Start after SetClock.
        if (w.startFrame >= frame_) {
            nextFrame_.push_back(w);
            continue;
        }
        current_record_ = w.record;
        current_generation_ = w.generation;
        r->resumeDepth = 1;
        std::coroutine_handle<> handle = w.handle;  // resume() is not const in every library
        handle.resume();
        r = &records_[w.record];  // records_ may have grown
        r->resumeDepth = 0;
        if (r->root.done() || r->stopRequested) Finish(w.record);
    }
    current_record_ = saved;
    current_generation_ = savedGeneration;
    processingFrames_.clear();
}

// A sequence resumed by one list may file into a list drained after it; the start frame check
// holds that wait back until a later frame.
void SequenceScheduler::Resume() {
    DrainFrames();
    Drain<kGame>(gameWaits_);
    Drain<kReal>(realWaits_);
}

}  // namespace Platform
