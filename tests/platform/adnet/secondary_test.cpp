// The simulated secondary network: placements, listeners, completion states.

#include "platform/adnet/secondary.h"

#include <gtest/gtest.h>

using namespace sky::adnet;

namespace {

// One object takes the initialisation, load and show callbacks, so a single list keeps them in the
// order they arrive. Tests compare the whole list, which makes an extra, missing or reordered
// callback fail.
struct Recorder : secondary::InitListener, secondary::LoadListener, secondary::ShowListener {
    std::vector<std::string> heard;
    void on_initialized() override { heard.push_back("initialized"); }
    void on_initialize_failed(secondary::InitError, const std::string&) override {
        heard.push_back("initialize failed");
    }
    void on_loaded(const std::string& p) override { heard.push_back("loaded " + p); }
    // The entry keeps the error's name but drops the message text, so expectations don't depend on
    // its wording.
    void on_load_failed(const std::string& p, secondary::LoadError e, const std::string&) override {
        heard.push_back("load failed " + p + " " + std::string(secondary::load_error_name(e)));
    }
    void on_show_failed(const std::string& p, secondary::ShowError e, const std::string&) override {
        heard.push_back("show failed " + p + " " + std::string(secondary::show_error_name(e)));
    }
    void on_show_start(const std::string& p) override { heard.push_back("start " + p); }
    void on_show_click(const std::string& p) override { heard.push_back("click " + p); }
    void on_show_complete(const std::string& p, secondary::Completion c) override {
        heard.push_back("complete " + p + " " + std::string(secondary::completion_name(c)));
    }
};

// Gives the same answer to each pending request and skips those already answered, so it can be
// called again at every stage of a test.
void answer_all(secondary::Network& n, const Answer& a) {
    for (auto& r : n.pending())
        if (!r.answered) n.answer(r.id, a);
}

} // namespace

TEST(SecondaryNetwork, APlacementLoadsShowsOnceAndReportsHowTheShowEnded) {
    const std::pair<Choice, const char*> choices[] = {{Choice::watch, "completed"},
                                                      {Choice::skip, "skipped"},
                                                      {Choice::close_early, "closed_early"}};
    // A new network and recorder for each choice keep one pass's used-up placement and entries out
    // of the next.
    for (auto [choice, state] : choices) {
        SCOPED_TRACE(state);
        secondary::Network::Config c;
        c.profile = *profile_named("manual");
        secondary::Network net(c);
        Recorder r;
        net.load("P", &r); // before initialisation
        net.initialize("game", true, &r);
        net.advance(0);
        answer_all(net, Answer::filled());
        net.advance(0.1);
        net.load("P", &r);
        answer_all(net, Answer::filled());
        net.advance(0.2);
        net.show("P", &r);
        net.advance(0.3);
        // The choice given here decides the completion name: `Choice::skip` ends as "complete P
        // skipped".
        answer_all(net, Answer::finished(choice));
        net.advance(0.4);
        net.show("P", &r); // used up
        net.advance(0.5);
        // The early load adds one failure and is not retried after initialisation: "loaded P"
        // appears once, from the second load. The second show has no new load before it, hence
        // "not_ready".
        EXPECT_EQ(r.heard, (std::vector<std::string>{"load failed P initialize_failed",
                                                     "initialized", "loaded P", "start P",
                                                     std::string("complete P ") + state,
                                                     "show failed P not_ready"}));
    }
}

TEST(SecondaryNetwork, AnEmptyGameIdFailsToInitialise) {
    secondary::Network net(secondary::Network::Config{});
    Recorder r;
    // No answer is supplied in this test; the failure must arrive from advancing alone, and
    // exactly once.
    net.initialize("", false, &r);
    net.advance(1);
    EXPECT_EQ(r.heard, std::vector<std::string>{"initialize failed"});
    EXPECT_FALSE(net.initialized());
}
