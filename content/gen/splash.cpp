#include "gen/splash.h"

#include "gen/label.h"
#include "gen/palette.h"

#include <string>

namespace sky::content {

namespace {

namespace pal = palette;

// A UI element: a rectangle anchored at (ax, ay) of its parent with its pivot there too, (x, y)
// canvas units from that point, w x h units big.
ObjectBuilder rect(const std::string& name, float ax, float ay, float x, float y, float w,
                   float h) {
    return ObjectBuilder(name).position(x, y, 0).component(
        "UiRect",
        {{"anchorMin", {ax, ay}}, {"anchorMax", {ax, ay}}, {"pivot", {ax, ay}}, {"size", {w, h}}});
}

// A UI element that fills its parent.
ObjectBuilder fill(const std::string& name) {
    return ObjectBuilder(name).component(
        "UiRect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}});
}

// A flat-coloured shape that lets pointers through.
Json flat(const char* colour) {
    return {{"color", colour}, {"raycastTarget", false}};
}

ObjectBuilder label(const std::string& name, const Label& text, float size, const char* colour) {
    Json fields = text.fields();
    fields["fontSize"] = size;
    fields["color"] = colour;
    fields["shrinkToFit"] = true;
    return fill(name).component("Text", fields);
}

// The ground line: the bottom of the screen, where the pillars stand and the bar runs.
constexpr float ground = 120;
constexpr const char* silhouette = "#070b14";

// The dusk glow over the horizon: thin bands of sunset laid over one another, so that it
// deepens towards the ground.
ObjectBuilder glow() {
    ObjectBuilder g = fill("Glow");
    for (int i = 0; i < 16; ++i)
        g.child(ObjectBuilder("Band" + std::to_string(i))
                    .component("UiRect", {{"anchorMin", {0, 0}},
                                          {"anchorMax", {1, 0}},
                                          {"pivot", {0.5, 0}},
                                          {"size", {0, ground + 16.0f * (16 - i)}}})
                    .component("Image", flat("#ff7a2f0b")));
    return g;
}

// A few stars in the night above the glow.
ObjectBuilder stars() {
    struct Star {
        float x, y, size;
        const char* colour;
    };
    const Star at[] = {
        {-560, 690, 3, "#f5efe0cc"}, {-470, 612, 2, "#f5efe088"}, {-380, 668, 2, "#f5efe0aa"},
        {-250, 700, 3, "#f5efe077"}, {-120, 640, 2, "#f5efe099"}, {90, 705, 2, "#f5efe0bb"},
        {220, 662, 3, "#f5efe088"},  {360, 698, 2, "#f5efe0cc"},  {470, 630, 2, "#f5efe077"},
        {575, 676, 3, "#f5efe0aa"},  {-600, 560, 2, "#f5efe066"}, {610, 560, 2, "#f5efe066"}};
    ObjectBuilder s = fill("Stars");
    int i = 0;
    for (const Star& star : at)
        s.child(rect("Star" + std::to_string(i++), 0.5f, 0, star.x, star.y, star.size, star.size)
                    .component("Image", flat(star.colour)));
    return s;
}

// The logo's picture: a skyway deck on pillars against the glow, a kicker ramp at its end, and a
// car in the air over the gap after it.
ObjectBuilder skyway() {
    const float deck = ground + 170;
    ObjectBuilder s = fill("Skyway");
    s.child(ObjectBuilder("Ground")
                .component("UiRect", {{"anchorMin", {0, 0}},
                                      {"anchorMax", {1, 0}},
                                      {"pivot", {0.5, 0}},
                                      {"size", {0, ground}}})
                .component("Image", flat(silhouette)));
    s.child(rect("Deck", 0.5f, 0, -140, deck, 760, 16).component("Image", flat(silhouette)));
    for (int i = 0; i < 5; ++i)
        s.child(rect("Pillar" + std::to_string(i), 0.5f, 0, -480 + 170.0f * i, ground, 24,
                     deck - ground)
                    .component("Image", flat(silhouette)));
    // The ramp rises in fine steps from the deck's right end.
    for (int i = 0; i < 14; ++i)
        s.child(
            rect("Ramp" + std::to_string(i), 0.5f, 0, 243 + 5.0f * i, deck + 16, 5, 2.0f + 3.4f * i)
                .component("Image", flat(silhouette)));
    const float landing = deck - 40;
    s.child(rect("Landing", 0.5f, 0, 560, landing, 260, 16).component("Image", flat(silhouette)));
    s.child(rect("LandingPillar", 0.5f, 0, 560, ground, 24, landing - ground)
                .component("Image", flat(silhouette)));
    ObjectBuilder car = rect("Car", 0.5f, 0, 410, deck + 92, 64, 18);
    car.component("Image", flat(pal::sunset))
        .child(rect("Cabin", 0.5f, 0, -4, 18, 34, 12).component("Image", flat(pal::ember)))
        .child(rect("WheelFront", 0.5f, 0, 20, -7, 14, 10).component("Image", flat(silhouette)))
        .child(rect("WheelBack", 0.5f, 0, -20, -7, 14, 10).component("Image", flat(silhouette)));
    s.child(car);
    return s;
}

ObjectBuilder logo() {
    return rect("Logo", 0.5f, 0.5f, 0, 150, 900, 260)
        .child(rect("Title", 0.5f, 1, 0, 0, 900, 150)
                   .child(label("Label", "common.logo", pal::title_size, pal::cream)))
        .child(rect("Subtitle", 0.5f, 1, 0, -150, 900, 70)
                   .child(label("Label", "common.logo2", pal::heading_size + 8, pal::sunset))
                   .child(rect("RuleLeft", 0.5f, 0.5f, -210, 0, 150, 6)
                              .component("Image", flat(pal::sunset)))
                   .child(rect("RuleRight", 0.5f, 0.5f, 210, 0, 150, 6)
                              .component("Image", flat(pal::sunset))));
}

// The loading bar at the bottom: a slate track that the sunset fill runs along.
ObjectBuilder loading_bar() {
    return rect("Loading", 0.5f, 0, 0, 40, 520, 60)
        .child(rect("Caption", 0.5f, 1, 0, 0, 520, 30)
                   .child(label("Label", "common.loading", pal::small_size, pal::mist)))
        .child(rect("Track", 0.5f, 0, 0, 0, 520, 12)
                   .component("Image", flat(pal::slate))
                   .child(fill("Fill").component("Image", {{"color", pal::sunset},
                                                           {"raycastTarget", false},
                                                           {"fillMethod", "horizontal"},
                                                           {"fillAmount", 0}})));
}

ObjectBuilder canvas() {
    return ObjectBuilder("Canvas")
        .component("Canvas")
        .child(fill("Sky").component("Image", flat(pal::night)))
        .child(stars())
        .child(glow())
        .child(skyway())
        .child(logo())
        .child(loading_bar());
}

// The ad service, which outlives the splash: its units (the settings file may replace their ids;
// in test mode the networks' own test ids stand in) and the cover that hides the game while a
// full-screen ad is on its way, drawn above every other canvas.
ObjectBuilder ad_service() {
    Json banners = Json::array(), rects = Json::array(), interstitials = Json::array();
    for (int i = 1; i <= 3; ++i)
        banners.push_back({{"bannerID", "skyway/banner/" + std::to_string(i)}});
    for (int i = 1; i <= 2; ++i)
        rects.push_back({{"rectBannerID", "skyway/rectangle/" + std::to_string(i)}});
    for (int i = 1; i <= 3; ++i)
        interstitials.push_back({{"interstitialId", "skyway/interstitial/" + std::to_string(i)}});
    ObjectBuilder cover("Cover");
    cover.inactive()
        .component("Canvas", {{"sortOrder", 100}})
        .child(fill("Shade").component("Image", {{"color", pal::shade}}))
        .child(rect("Caption", 0.5f, 0.5f, 0, 0, 600, 60)
                   .child(label("Label", "common.loading", pal::label_size, pal::cream)));
    return ObjectBuilder("AdsManager")
        .component("AdsManager", {{"bannerReferences", banners},
                                  {"rectBannerReference", rects},
                                  {"interstitialReferences", interstitials},
                                  {"secondaryGameId", "skyway"},
                                  {"rewardedVideoAdID", "skyway/rewarded"},
                                  {"coverForInterstitial", ref("AdsManager/Cover")},
                                  {"isShowTestAds", true}})
        .child(cover);
}

} // namespace

SceneBuilder splash_scene() {
    SceneBuilder scene("Splash");
    // No camera: the splash is all UI, drawn over a plain clear.
    scene.object(ObjectBuilder("Splash").component(
        "Splash", {{"loadingBar", ref("Canvas/Loading/Track/Fill")}}));
    scene.object(canvas());
    scene.object(ad_service());
    return scene;
}

} // namespace sky::content
