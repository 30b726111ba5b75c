#pragma once
// Sequences: timed routines written as C++20 coroutines and owned by a component.
//
//   Sequence GameManager::CutScenes() {
//       objectivePanel->set_active(true);   // the first step runs at once, inside start_sequence
//       co_await wait(2.0f);                 // game time: does not advance at time scale 0
//       co_await wait_realtime(0.5f);        // real time: advances while paused
//       co_await next_frame();
//       co_await OtherSequence();            // a child; runs inline while it does not wait
//   }
//
// A sequence ends with its owner: stopping it, deactivating the owner's object or destroying it
// destroys the coroutine frame (and every child frame) at once.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace sky {

struct SequenceRunner;

class [[nodiscard]] Sequence {
public:
    struct promise_type {
        SequenceRunner* runner = nullptr;
        std::coroutine_handle<> continuation; ///< the parent sequence waiting on this one
        std::exception_ptr error;

        promise_type();
        ~promise_type();
        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    explicit operator bool() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }

    // Awaiting a sequence from another runs it as a child of the same runner.
    bool await_ready() const noexcept { return done(); }
    bool await_suspend(Handle parent);
    void await_resume();

    /// Coroutine frames alive in this process (for leak checks in tests).
    static int64_t live_frames();

private:
    Handle h_;
};

enum class WaitKind { none, game_time, real_time, next_frame };

/// Suspends the sequence for `seconds` of game time (scaled; stands still at time scale 0).
/// Even a wait of 0 lasts until the next frame.
struct WaitGameTime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};
/// Suspends the sequence for `seconds` of real (unscaled) time.
struct WaitRealTime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};
/// Suspends the sequence until the sequence step of the next frame.
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

inline WaitGameTime wait(double seconds) {
    return {seconds};
}
inline WaitRealTime wait_realtime(double seconds) {
    return {seconds};
}
inline WaitNextFrame next_frame() {
    return {};
}

} // namespace sky
