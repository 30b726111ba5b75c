#include "platform/core/sequence.h"

#include "platform/core/scheduler.h"

namespace sky {

namespace {
int64_t g_live_frames = 0;
}

Sequence::promise_type::promise_type() {
    ++g_live_frames;
}
Sequence::promise_type::~promise_type() {
    --g_live_frames;
}
int64_t Sequence::live_frames() {
    return g_live_frames;
}

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        if (p.runner) p.runner->current = p.continuation;
        return p.continuation; // the parent goes on from its co_await
    }
    return std::noop_coroutine();
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = std::exchange(o.h_, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (h_) h_.destroy(); // destroys the frames of suspended children with it
}

bool Sequence::await_suspend(Handle parent) {
    promise_type& child = h_.promise();
    child.runner = parent.promise().runner;
    if (child.runner) child.runner->current = h_;
    // Run the child here rather than by symmetric transfer: a child that finishes at once then
    // returns straight to the parent without growing the stack. Only a child that suspends gets
    // the parent as its continuation, to be resumed when it finishes later.
    h_.resume();
    if (h_.done()) {
        if (child.runner) child.runner->current = parent;
        return false;
    }
    child.continuation = parent;
    return true;
}

void Sequence::await_resume() {
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
}

void WaitGameTime::await_suspend(Sequence::Handle h) {
    if (auto* r = h.promise().runner) r->suspend(WaitKind::game_time, seconds, h);
}
void WaitRealTime::await_suspend(Sequence::Handle h) {
    if (auto* r = h.promise().runner) r->suspend(WaitKind::real_time, seconds, h);
}
void WaitNextFrame::await_suspend(Sequence::Handle h) {
    if (auto* r = h.promise().runner) r->suspend(WaitKind::next_frame, 0, h);
}

} // namespace sky
