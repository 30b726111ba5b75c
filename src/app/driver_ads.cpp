/*
 * Adds the events and ads commands to a driver. ads first carries out what the command asks for (a
 * profile, how players close ads, a press on the close button) and then describes both networks,
 * the ad service and the creatives, so its answer shows the state after those changes. The JSON
 * helpers only read. Both settings go to the two networks alike, and the answer reads them back
 * from the primary one.
 */
#include "app/driver_ads.h"

#include "ads/ads_manager.h"
#include "app/ad_overlay.h"
#include "app/driver.h"
#include "platform/adnet/networks.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/telemetry/client.h"
#include "platform/ui/canvas.h"

namespace sky::app {

namespace {

using Json = nlohmann::json;

// Starts from an array, so a network with nothing pending is answered as [] and not null.
Json pending_json(const std::vector<adnet::PendingRequest>& pending) {
    Json out = Json::array();
    for (const auto& r : pending)
        out.push_back({{"id", r.id},
                       {"op", adnet::op_name(r.op)},
                       {"unit", r.unit},
                       {"answered", r.answered}});
    return out;
}

// The rects are on the network's own screen, as [x, y, w, h]: these creatives come straight from
// the networks and are not scaled to the window as those of ads_in_window are.
Json creatives_json(const std::vector<adnet::Creative>& all) {
    Json out = Json::array();
    for (const auto& c : all) {
        Json j = {{"network", c.network}, {"kind", c.kind},
                  {"unit", c.unit},       {"rect", {c.rect.x, c.rect.y, c.rect.w, c.rect.h}},
                  {"label", c.label},     {"secondsLeft", c.seconds_left}};
        // Present only when the creative has a close rect, so a reader can take a missing "close"
        // as no button to press yet.
        if (c.close) j["close"] = {c.close->x, c.close->y, c.close->w, c.close->h};
        out.push_back(std::move(j));
    }
    return out;
}

// Expects the creatives of both networks in on_screen, because the "rewarded" state below is
// worked out from them and not from the manager alone.
Json service_json(const ads::AdsManager& m, const std::vector<adnet::Creative>& on_screen) {
    Json fields = Json::object();
    // Walks the declared fields of the type, so a field declared later shows up in the answer
    // without a change here.
    for (const FieldInfo& f : type_of<ads::AdsManager>().fields)
        fields[f.name] = f.dump(m);
    const bool rewarded_up =
        std::any_of(on_screen.begin(), on_screen.end(),
                    [](const adnet::Creative& c) { return c.kind == "rewarded"; });
    // The reference may be empty, so it is tested before use; no cover object reads as a cover
    // that is off.
    GameObject* cover = m.coverForInterstitial.get();
    const bool cover_on = cover && cover->active_self();
    // A rewarded creative on screen wins whatever the manager's flags say. Without one, "waiting"
    // needs both _canShowRewarded and an active cover, so a cover that is up with the flag off
    // still reads "idle".
    const char* state =
        rewarded_up ? "showing" : (m._canShowRewarded && cover_on ? "waiting" : "idle");
    using Chain = ads::AdsManager::Chain;
    // Stays null when the manager has no rewarded request, which tells that case apart from a
    // request with empty fields.
    Json request = nullptr;
    if (const auto& r = m.rewarded_request()) {
        // The requester can be gone while its request remains; its path is then null, and the rest
        // of the request is still reported.
        const Component* asker = r->requester.get();
        request = {{"id", r->id},
                   {"rewardId", r->rewardId},
                   {"requester", asker ? Json(object_path(asker->game_object())) : Json(nullptr)},
                   {"showing", m.rewarded_shows() > 0}};
    }
    Json last_end = nullptr;
    if (const auto& e = m.last_rewarded_end())
        last_end = {{"id", e->request},
                    {"rewardId", e->rewardId},
                    {"outcome", std::string(ads::outcome_name(e->outcome))},
                    {"paid", e->paid()}};
    // is_invoking takes the method by its name as text, so renaming that method would still
    // compile and has to be followed here by hand.
    return {
        {"request", request},
        {"lastEnd", last_end},
        {"path", object_path(m.game_object())},
        {"rewarded", state},
        {"cover", cover_on},
        {"timeoutPending", m.is_invoking("CheckIfCanShowVideo")},
        {"rewardedAd", m._rewardBasedVideo ? Json(m._rewardBasedVideo->unit_id()) : Json(nullptr)},
        {"chainRequests",
         {{"banner", m.chain_requests(Chain::banner)},
          {"rectangle", m.chain_requests(Chain::rectangle)},
          {"interstitial", m.chain_requests(Chain::interstitial)}}},
        {"fields", fields}};
}

} // namespace

// The handlers capture nothing and fetch the networks, the overlay and the manager when a command
// runs, so registering them touches none of these.
void add_ads_commands(Driver& driver) {
    driver.add_command("events", "the analytics event names logged so far, in order",
                       [](const Json&) {
                           return Json{{"events", telemetry::current().events()}};
                       });

    const char* ads_help = "the ad service and the networks' state; sets \"profile\" and "
                           "\"playerCloses\"; \"close\" closes the full-screen ad";
    driver.add_command("ads", ads_help, [](const Json& cmd) {
        adnet::primary::Network& primary = adnet::primary_network();
        adnet::secondary::Network& secondary = adnet::secondary_network();
        // The keys are handled in this order and each takes effect before the next is read: a
        // command with a valid "profile" and a bad "close" is answered with an error, yet the
        // profile has changed.
        if (cmd.contains("profile")) {
            const std::string p = Driver::text_arg(cmd, "profile", "a profile name");
            auto profile = adnet::profile_named(p);
            // A manual profile is refused in the same words as an unknown name, though the lookup
            // finds it.
            if (!profile || profile->manual)
                throw DriverError("unknown ads profile '" + p + "' (always, never, flaky or slow)");
            primary.set_profile(*profile);
            secondary.set_profile(*profile);
        }
        if (cmd.contains("playerCloses")) {
            const bool p = Driver::bool_arg(cmd, "playerCloses", false);
            primary.set_player_closes(p);
            secondary.set_player_closes(p);
        }
        Json closed;
        if (cmd.contains("close")) {
            // Compares JSON values, so 1 is refused, and so is false: closing is an action, not a
            // setting to switch off.
            if (const Json& v = cmd["close"]; v != true)
                throw DriverError("\"close\": expected true, got " +
                                  (v.is_boolean() ? v.dump() : detail::json_kind(v)));
            // Goes through the overlay's pointer path instead of telling a network directly. It
            // has to come before on_screen is read below, so that the answer reflects the close.
            auto c = AdOverlay::current().click_close(ui::screen_size());
            if (!c) throw DriverError(c.error().message);
            const AdOverlay::Closed& x = c.value();
            closed = {{"network", x.network}, {"kind", x.kind}, {"at", {x.at.x, x.at.y}}};
        }
        // Listed by network, the primary one first, so the order does not tell which creative is
        // drawn on top.
        std::vector<adnet::Creative> on_screen = primary.on_screen();
        for (auto& c : secondary.on_screen())
            on_screen.push_back(std::move(c));
        // May be null when no manager is live; "service" is then null and the networks are still
        // reported.
        const ads::AdsManager* m = ads::AdsManager::Instance.get();
        const auto ps = primary.stats();
        const auto ss = secondary.stats();
        Json answer{
            {"profile", primary.profile().name},
            {"playerCloses", primary.player_closes()},
            {"service", m ? service_json(*m, on_screen) : Json(nullptr)},
            {"primary",
             {{"initialized", primary.initialized()},
              {"pending", pending_json(primary.pending())},
              {"loads", ps.loads},
              {"fills", ps.fills},
              {"shows", ps.shows},
              {"rewards", ps.rewards}}},
            {"secondary",
             {{"initialized", secondary.initialized()},
              {"pending", pending_json(secondary.pending())},
              {"loads", ss.loads},
              {"fills", ss.fills},
              {"shows", ss.shows},
              {"completed", ss.completed}}},
            {"onScreen", creatives_json(on_screen)},
        };
        // Added only after a close in this command, so the key's presence tells that an ad was
        // closed.
        if (!closed.is_null()) answer["closed"] = std::move(closed);
        return answer;
    });
}

} // namespace sky::app
