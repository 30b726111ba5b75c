#include "gen/levels/levels.h"

namespace sky::content::levels {

Theme theme_of(int index) {
    if (index <= 14) return Theme::classic;
    if (index <= 24) return Theme::challenging;
    if (index <= 44) return Theme::scifi;
    return Theme::korva;
}

namespace {

constexpr float deck = 20;      // height of the road
constexpr float half_width = 8; // the road is 16 m wide
constexpr float length = 400;   // from the start to the end of the deck

ObjectBuilder volume(const std::string& name, const std::string& tag, float z, float y, Json size) {
    return ObjectBuilder(name).tag(tag).position(0, y, z).component(
        "BoxCollider", {{"size", std::move(size)}, {"isTrigger", true}});
}

} // namespace

// Every level is, for now, one straight deck with a checkpoint, a line of coins, a fall volume
// below and the finish at the far end.
LevelLayout level_layout(int index) {
    LevelLayout out;
    out.spawn = {0, deck + 0.5f, 10, 0};
    out.start_camera = {12, deck + 6, -10, -30};

    ObjectBuilder road("Road");
    road.position(0, deck, 0)
        .component("BoxCollider",
                   {{"size", {2 * half_width, 1, length}}, {"center", {0, -0.5, length / 2}}})
        .component("MeshRenderer",
                   {{"mesh", "road"}, {"size", {2 * half_width, 1, length}}, {"material", "Road"}});
    out.objects.push_back(std::move(road));

    ObjectBuilder coins("Coins");
    for (int k = 0; k < 10; ++k)
        coins.child(
            ObjectBuilder("Coin" + std::to_string(k))
                .tag("Coins")
                .position(0, deck + 1, 60 + 10.0f * float(k))
                .component("BoxCollider", {{"size", {1.5, 1.5, 0.5}}, {"isTrigger", true}})
                .component("MeshRenderer",
                           {{"mesh", "coin"}, {"size", {1, 1, 0.15}}, {"material", "Coin"}}));
    out.objects.push_back(std::move(coins));

    out.objects.push_back(volume("CheckPoint0", "CheckPoint", 150, deck + 2, {16, 4, 1}));
    out.objects.push_back(volume("Fall", "LevelFailed", length / 2, 2, {400, 4, 1200}));
    out.objects.push_back(volume("End", "End", length - 40, deck + 2, {16, 4, 1}));
    out.objects.push_back(volume("Finish", "LevelComplete", length - 20, deck + 2, {16, 4, 1}));

    Json points = Json::array(), speeds = Json::array();
    for (float z = 10; z <= length - 10; z += 20) {
        points.push_back({0, deck, z});
        speeds.push_back(z < length - 60 ? 120 : 60);
    }
    out.objects.push_back(
        ObjectBuilder("Line").component("CentreLine", {{"points", points}, {"speeds", speeds}}));
    (void)index;
    return out;
}

} // namespace sky::content::levels
