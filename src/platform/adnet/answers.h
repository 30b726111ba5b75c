#pragma once
// The requests a simulated network has not answered yet, and when each answer arrives. Both
// networks keep theirs here: a profile decides an answer and its delay when the request is made;
// under the "manual" profile the request waits until a test answers it. Answers are settled by
// advance(), in the order they fall due, on the main thread.

#include "platform/adnet/profile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky::adnet {

/// The kinds of request a network answers.
enum class Op {
    initialize,
    load_banner,
    load_interstitial,
    load_rewarded,
    show_interstitial,
    show_rewarded,
    load_placement,
    show_placement
};
std::string_view op_name(Op op);

/// A request that waits for its answer, as tests and the driver see it.
struct PendingRequest {
    uint64_t id = 0;
    Op op = Op::initialize;
    std::string unit; ///< unit id or placement
    bool answered = false;
    double due = 0; ///< when the answer arrives (real seconds); meaningless until answered
};

namespace detail {

class AnswerQueue {
public:
    /// Applies the answer to request `id` on the main thread.
    using Settle = std::function<void(uint64_t id, const Answer&)>;

    /// Adds a request. With a decision it is answered after the decision's delay; without one
    /// it waits for answer(). `owner` groups the requests of one ad object for cancel_owner.
    uint64_t add(Op op, std::string unit, std::optional<Decision> decision, Settle settle,
                 uint64_t owner = 0);
    /// Gives a waiting request its answer, arriving `delay` seconds from now. False when there is
    /// no such request or it has an answer already.
    bool answer(uint64_t id, const Answer& a, double delay = 0);
    /// Replaces the answer of a request (answered or not), arriving `delay` seconds from now.
    bool override_answer(uint64_t id, const Answer& a, double delay = 0);
    void cancel_owner(uint64_t owner);
    /// Settles every request due by `now` in order of due time, then of request. What the
    /// settling adds waits for the next advance.
    void advance(double now);
    double now() const { return now_; }
    std::vector<PendingRequest> pending() const;
    bool idle() const { return items_.empty(); }
    void clear() { items_.clear(); }

private:
    struct Item {
        uint64_t id;
        Op op;
        std::string unit;
        uint64_t owner;
        std::optional<double> due;
        Answer answer;
        Settle settle;
    };
    std::vector<Item> items_;
    double now_ = 0;
    uint64_t next_id_ = 1;
};

} // namespace detail
} // namespace sky::adnet
