/*
 * Keeps simulated ad requests in the order they were added until a clock, moved by advance(),
 * reaches their due time. A request gets its due time on being added with a decision, or later
 * through answer() or override_answer(); until then it stays queued. advance() takes the due items
 * out and calls their settle callbacks, which carry each result back to the network. Operations
 * and error codes are also turned into text here.
 */
#include "platform/adnet/answers.h"

#include "platform/adnet/codes.h"

#include <algorithm>

namespace sky::adnet {

std::string_view op_name(Op op) {
    switch (op) {
    case Op::initialize:
        return "initialize";
    case Op::load_banner:
        return "load_banner";
    case Op::load_interstitial:
        return "load_interstitial";
    case Op::load_rewarded:
        return "load_rewarded";
    case Op::show_interstitial:
        return "show_interstitial";
    case Op::show_rewarded:
        return "show_rewarded";
    case Op::load_placement:
        return "load_placement";
    case Op::show_placement:
        return "show_placement";
    }
    return "?";
}

const char* codes::describe(int code) {
    switch (code) {
    case internal_error:
        return "internal error";
    case invalid_request:
        return "invalid request";
    case network_error:
        return "network error";
    case no_fill:
        return "no fill";
    case not_ready:
        return "the ad is not ready";
    case ad_reused:
        return "the ad was shown already";
    case already_showing:
        return "another full-screen ad is showing";
    }
    return "unknown error";
}

namespace detail {

// The due time counts from the last advance(), not from a live clock: a request added at 10.0 with
// a delay of 0.5 falls due at 10.5, and a negative delay counts as 0.
uint64_t AnswerQueue::add(Op op, std::string unit, std::optional<Decision> decision, Settle settle,
                          uint64_t owner) {
    Item item{next_id_++, op, std::move(unit), owner, std::nullopt, Answer{}, std::move(settle)};
    if (decision) {
        item.answer = decision->answer;
        item.due = now_ + std::max(0.0, decision->delay);
    }
    items_.push_back(std::move(item));
    return items_.back().id;
}

bool AnswerQueue::answer(uint64_t id, const Answer& a, double delay) {
    for (Item& it : items_) {
        if (it.id != id) continue;
        if (it.due) return false;
        it.answer = a;
        it.due = now_ + std::max(0.0, delay);
        return true;
    }
    return false;
}

bool AnswerQueue::override_answer(uint64_t id, const Answer& a, double delay) {
    for (Item& it : items_) {
        if (it.id != id) continue;
        it.answer = a;
        it.due = now_ + std::max(0.0, delay);
        return true;
    }
    return false;
}

void AnswerQueue::cancel_owner(uint64_t owner) {
    // The primary network numbers its ad objects from 1, so cancelling one of them leaves requests
    // with the default owner 0, such as initialize, in the queue.
    std::erase_if(items_, [owner](const Item& it) { return it.owner == owner; });
}

void AnswerQueue::advance(double now) {
    now_ = now;
    std::vector<Item> due;
    for (auto it = items_.begin(); it != items_.end();) {
        if (it->due && *it->due <= now + 1e-9) {
            due.push_back(std::move(*it));
            it = items_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const Item& a, const Item& b) {
        return *a.due < *b.due || (*a.due == *b.due && a.id < b.id);
    });
    // Settling starts only after the due items have left items_, so a callback may add or cancel
    // requests without upsetting the loop above.
    for (Item& it : due)
        it.settle(it.id, it.answer);
}

std::vector<PendingRequest> AnswerQueue::pending() const {
    std::vector<PendingRequest> out;
    out.reserve(items_.size());
    for (const Item& it : items_)
        out.push_back({it.id, it.op, it.unit, it.due.has_value(), it.due.value_or(0)});
    return out;
}

} // namespace detail
} // namespace sky::adnet
