#pragma once
// Sequences: C++20 coroutines that a component starts and the frame scheduler resumes.
//
//   Sequence Foo::cRun() { ...; co_await WaitSeconds(1.2f); ...; co_await cOther(); }
//   auto h = StartSequence(cRun());   // runs to its first wait before returning
//
// Every wait names its clock: WaitSeconds (game time: stands still while the game-time scale is
// 0), WaitRealtime (real time), NextFrame (one frame), or co_await of another Sequence (resumes
// when that one ends; the nested one starts at once). A wait resumes in step 4 of the first
// later frame at which it has expired, never in the frame that started it. Coroutine frames come
// from a pool, so a warm start or wait allocates nothing from the heap.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace Platform {

class Component;

namespace detail {
void* SequenceFrameAllocate(size_t size);
void SequenceFrameFree(void* p, size_t size);
}  // namespace detail

class [[nodiscard]] Sequence {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        static void* operator new(size_t size) { return detail::SequenceFrameAllocate(size); }
        static void operator delete(void* p, size_t size) { detail::SequenceFrameFree(p, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    // Awaiting a nested sequence: it runs now, inside the awaiting one, and the awaiting one
    // resumes the moment it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

// Identifies a started sequence; stale handles are ignored.
struct SequenceHandle {
    uint32_t slot = UINT32_MAX;
    uint32_t generation = 0;
    bool operator==(const SequenceHandle&) const = default;
};

// Waits. Each may be kept in a variable and awaited again.
struct WaitSeconds {  // game seconds
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct WaitRealtime {  // real seconds
    explicit WaitRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    inline void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Owns the running sequences and resumes them (frame step 4). One per Runtime.
class SequenceScheduler {
public:
    SequenceScheduler();
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;

    // Takes the sequence, runs it to its first wait and returns its handle.
    SequenceHandle Start(Component* owner, Sequence sequence);
    // Ends the sequence (its locals are destroyed). Stopping one that is running right now ends
    // it at its next wait.
    void Stop(SequenceHandle handle);
    void StopAll(const Component* owner);
    bool IsRunning(SequenceHandle handle) const;
    size_t RunningCount() const { return running_; }

    // Called at the start of every frame with the frame number and both clocks; waits started
    // from then on count from these values.
    void SetClock(uint64_t frame, double gameTime, double realTime);
    // Frame step 4: next-frame waits, then expired game-time and real-time waits.
    void Resume();
    void StopEverything();

    // Used by the wait objects.
    void WaitGame(std::coroutine_handle<> h, double seconds);
    void WaitReal(std::coroutine_handle<> h, double seconds);
    // The most common wait, kept small and inline: who waits, since which frame. The running
    // sequence's record and generation are at hand while it runs.
    void WaitFrame(std::coroutine_handle<> h) { nextFrame_.push_back({current_record_, current_generation_, h, frame_}); }

    static SequenceScheduler* Current() { return current_; }

private:
    static inline SequenceScheduler* current_ = nullptr;
    struct Record {
        Sequence::Handle root;
        const Component* owner = nullptr;
        uint32_t generation = 1;
        bool active = false;
        bool stopRequested = false;
        int resumeDepth = 0;
    };
    struct Waiter {
        uint32_t record;
        uint32_t generation;
        std::coroutine_handle<> handle;
        uint64_t startFrame;
        double until;
    };
    struct FrameWaiter {
        uint32_t record;
        uint32_t generation;
        std::coroutine_handle<> handle;
        uint64_t startFrame;
    };

    void Run(uint32_t record, std::coroutine_handle<> h);
    void Finish(uint32_t record);
    bool Alive(const Waiter& w) const;
    template <int Clock>
    void Drain(std::vector<Waiter>& live);
    void DrainFrames();

    std::vector<Record> records_;
    std::vector<uint32_t> freeRecords_;
    std::vector<Waiter> gameWaits_, realWaits_, processing_;
    std::vector<FrameWaiter> nextFrame_, processingFrames_;
    uint32_t current_record_ = UINT32_MAX;
    uint32_t current_generation_ = 0;
    size_t running_ = 0;
    uint64_t frame_ = 0;
    double gameTime_ = 0, realTime_ = 0;
    SequenceScheduler* previous_ = nullptr;
};

inline void NextFrame::await_suspend(std::coroutine_handle<> h) const { SequenceScheduler::Current()->WaitFrame(h); }

}  // namespace Platform
