// Hook lists: a registration lives as long as its handle, registrants run in order, and the list
// stays sound while a hook adds or ends registrations during a walk.

#include "platform/core/hook.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace sky;
using ::testing::ElementsAre;

namespace {

using Calls = std::vector<std::string>;
using Hook = std::function<void(Calls&)>;

Calls walk(HookList<Hook>& list) {
    Calls calls;
    list.each([&](const Hook& h) { h(calls); });
    return calls;
}

Hook says(std::string what) {
    return [what](Calls& c) { c.push_back(what); };
}

} // namespace

TEST(HookList, ARegistrationLastsAsLongAsItsHandleAndRegistrantsRunInOrder) {
    HookList<Hook> list;
    HookHandle a = list.add(says("a"));
    std::optional<HookHandle> b = list.add(says("b"));
    HookHandle c = list.add(says("c"));
    EXPECT_THAT(walk(list), ElementsAre("a", "b", "c"));

    b.reset(); // its registrant is destroyed
    EXPECT_THAT(walk(list), ElementsAre("a", "c"));
    EXPECT_EQ(list.size(), 2u);

    HookHandle moved = std::move(a); // the registration moves with the handle
    EXPECT_FALSE(a.active());
    EXPECT_TRUE(moved.active());
    EXPECT_THAT(walk(list), ElementsAre("a", "c"));

    moved = list.add(says("d")); // assigning over a handle ends what it held
    EXPECT_THAT(walk(list), ElementsAre("c", "d"));
    c.reset();
    moved.reset();
    EXPECT_TRUE(list.empty());
    EXPECT_THAT(walk(list), ElementsAre());
}

TEST(HookList, HooksThatEndOrAddRegistrationsDuringAWalk) {
    HookList<Hook> list;
    std::optional<HookHandle> second, third, added;
    HookHandle first = list.add([&](Calls& c) {
        c.push_back("first");
        second.reset(); // a later registrant destroyed by an earlier hook: not called again
        if (!added) added = list.add(says("added")); // waits for the next walk
    });
    second = list.add(says("second"));
    // A registrant that ends itself from inside its own hook: what the hook captured (`tag`) must
    // stay alive until the call returns.
    third = list.add([&, tag = std::string("third")](Calls& c) {
        third.reset();
        c.push_back(tag);
    });
    EXPECT_THAT(walk(list), ElementsAre("first", "third"));
    EXPECT_THAT(walk(list), ElementsAre("first", "added"));
    EXPECT_EQ(list.size(), 2u);
}

TEST(HookList, AWalkInsideAWalkAndAHandleThatOutlivesItsList) {
    HookHandle outer_handle;
    {
        HookList<Hook> list;
        std::optional<HookHandle> inner;
        Calls nested;
        bool fired = false;
        outer_handle = list.add([&](Calls& c) {
            c.push_back("outer");
            if (!std::exchange(fired, true)) { // fires the same hook again, then ends the other
                nested = walk(list);
                inner.reset();
            }
        });
        inner = list.add(says("inner"));
        EXPECT_THAT(walk(list), ElementsAre("outer"));
        EXPECT_THAT(nested, ElementsAre("outer", "inner"))
            << "the nested walk ran before the reset";
        EXPECT_EQ(list.size(), 1u);
    }
    EXPECT_FALSE(outer_handle.active());
    outer_handle.reset(); // its list is gone: nothing to take out, and no crash
}
