// The 46 levels as the generator writes them: what every level must hold (its line, finish, fall
// volume, coins and checkpoints, its set pieces wired to its level manager), and a drive down
// every level's centre line by a plain steering and speed controller that only presses the car's
// pedals and steering, which must reach the finish without a fall.

#include "app/game.h"
#include "gen/cars/cars.h"
#include "gen/garage_cars.h"
#include "gen/levels/korva.h"
#include "gen/levels/levels.h"
#include "gen/levels/pieces.h"
#include "gen/levels/ship_section.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/core/scene_file.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "track/centre_line.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace sky;
namespace levels = sky::content::levels;
using content::Json;
using content::ObjectBuilder;

namespace {

// ---- the level data, without an engine ----

/// Calls `f` on every object of `objects` and their children, depth first.
void walk(const Json& objects, const std::function<void(const Json&)>& f) {
    for (const Json& o : objects) {
        f(o);
        if (o.contains("children")) walk(o["children"], f);
    }
}

const Json* component(const Json& object, const std::string& type) {
    if (!object.contains("components")) return nullptr;
    for (const Json& c : object["components"])
        if (c["type"] == type) return &c["fields"];
    return nullptr;
}

Json objects_of(const levels::LevelLayout& l) {
    Json all = Json::array();
    for (const ObjectBuilder& o : l.objects)
        all.push_back(o.json());
    return all;
}

Vec3 vec(const Json& v) {
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

/// A box volume of a level: tag, centre and size (the level's volumes are unturned or turned
/// only about +Y; the tests below use them only where that does not matter).
struct Box {
    std::string tag;
    Vec3 at, size;
};

std::vector<Box> boxes(const Json& objects) {
    std::vector<Box> out;
    walk(objects, [&](const Json& o) {
        const Json* b = component(o, "BoxCollider");
        if (!b || !o.contains("tag")) return;
        out.push_back(
            {o["tag"], o.contains("position") ? vec(o["position"]) : Vec3(0), vec((*b)["size"])});
    });
    return out;
}

TEST(Levels, EveryLevelHasALineAFinishFallVolumesCoinsAndCheckpoints) {
    std::set<std::string> seen;
    for (int i = 0; i < levels::level_count; ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        const levels::LevelLayout l = levels::level_layout(i);
        const Json objects = objects_of(l);
        const Json* line = nullptr;
        int coins = 0, checkpoints = 0, finishes = 0;
        walk(objects, [&](const Json& o) {
            if (o["name"] == "Line") line = component(o, "CentreLine");
            const std::string tag = o.value("tag", "");
            coins += tag == "Coins";
            checkpoints += tag == "CheckPoint" || tag == "CheckPoint1";
            finishes += tag == "LevelComplete";
        });
        ASSERT_NE(line, nullptr);
        const Json& points = (*line)["points"];
        ASSERT_GE(points.size(), 2u);
        EXPECT_EQ((*line)["speeds"].size(), points.size());
        // The Korva level ends at the plane's third landing, over flat land (its own test is
        // tests/app/korva_level_test.cpp).
        const bool korva = i == levels::level_count - 1;
        EXPECT_EQ(finishes, korva ? 0 : 1);
        EXPECT_GT(coins, 5);
        EXPECT_GE(checkpoints, 1);

        // Under every point of the line, a fall volume catches a car that leaves the road.
        const std::vector<Box> volumes = boxes(objects);
        for (size_t k = 0; !korva && k < points.size(); ++k) {
            const Vec3 p = vec(points[k]);
            bool caught = false;
            for (const Box& b : volumes)
                if (b.tag == "LevelFailed" && std::fabs(p.x - b.at.x) < b.size.x / 2 - 20 &&
                    std::fabs(p.z - b.at.z) < b.size.z / 2 - 20 && b.at.y + b.size.y / 2 < p.y - 5)
                    caught = true;
            EXPECT_TRUE(caught) << "nothing catches a fall at line point " << k;
        }
        if (i < 45) {
            // The start checkpoint sits ahead of the car, which starts on the line.
            const Vec3 start = vec(points[0]);
            EXPECT_NEAR(l.spawn.y, start.y + 0.6f, 0.01f);
            // Only the Korva level may repeat itself; every track is its own.
            EXPECT_TRUE(seen.insert(points.dump()).second) << "the same track as another level";
        }
    }
}

// Every field a level gives its level manager names an object of that level, and each set piece
// has the volume that wakes it.
TEST(Levels, SetPieceFieldsNameObjectsOfTheirLevelAndTheirVolumesExist) {
    struct Case {
        int level;
        std::vector<std::string> fields, tags;
    };
    const Case cases[] = {
        {1,
         {"fighterPlane1Lvl1", "fighterPlane2Lvl1", "stealth"},
         {"FighterPlaneTriggerLevel1", "FwdFlip"}},
        {3, {"fireParticlesParent", "level4StartFireParticlesParent"}, {"Fire"}},
        {4, {"stealthlvl5", "stealthsecondlvl5"}, {"StealthCamViewUp", "StealthSpawn"}},
        {5, {"fighterPlane1", "fighterPlane2"}, {"FighterPlane"}},
        {6, {"helilLvl7", "dualFoker1", "dualFoker2"}, {"FwdFlip", "DualFokerTrigger"}},
        {7,
         {"fighterPlane1lvl8", "fighterPlane2lvl8", "StealthLvl7"},
         {"Jump", "StealthTriggerLevel7", "FighterPlaneTriggerLevel7"}},
        {8, {"heliLvl9", "mesPlane1Lvl9"}, {"StealthCamViewLeft", "MesPlaneTriggerLevel9"}},
        {9, {"fokerPlane"}, {"FokerPlane"}},
        {10, {"mesPlane1Lvl11", "mesPlane2Lvl11"}, {"MesPlaneTriggerLevel11"}},
        {11,
         {"fighterPlane1", "fighterPlane2", "dualFoker1", "dualFoker2"},
         {"FighterPlane", "DualFokerTrigger"}},
        {20, {"balls"}, {"BallMovementTrigger"}},
        {24, {}, {"SpaceShipTrigger", "SelectedCarHide"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const levels::LevelLayout l = levels::level_layout(c.level);
        const Json objects = objects_of(l);
        // The paths of every object of the level.
        std::set<std::string> paths;
        std::function<void(const Json&, const std::string&)> collect = [&](const Json& list,
                                                                           const std::string& at) {
            for (const Json& o : list) {
                const std::string p = at + "/" + o["name"].get<std::string>();
                paths.insert(p);
                if (o.contains("children")) collect(o["children"], p);
            }
        };
        collect(objects, levels::level_path(c.level).str());
        for (const std::string& f : c.fields) {
            ASSERT_TRUE(l.manager_fields.contains(f)) << f;
            const Json& v = l.manager_fields[f];
            for (const Json& r : v.is_array() ? v : Json::array({v}))
                EXPECT_TRUE(paths.count(r.get<std::string>())) << f << " names " << r.dump();
        }
        std::set<std::string> tags;
        walk(objects, [&](const Json& o) { tags.insert(o.value("tag", "")); });
        for (const std::string& t : c.tags)
            EXPECT_TRUE(tags.count(t)) << "no volume tagged " << t;
    }
}

TEST(Levels, APieceColliderIsTheDrawnMesh) {
    for (const auto& [kind, params] :
         std::vector<std::pair<std::string, std::vector<float>>>{{"curve", {60, -75, 15}},
                                                                 {"curve", {55, 80, 30, 27}},
                                                                 {"ramp", {1}},
                                                                 {"loop", {10, 16, 104}}}) {
        SCOPED_TRACE(kind);
        const Json collider = levels::collider_mesh(kind, 16, kind == "ramp" ? 4 : 1, 30, params);
        MeshSpec shape;
        shape.kind = kind;
        shape.size = {16, kind == "ramp" ? 4.0f : 1.0f, 30};
        for (size_t i = 0; i < params.size(); ++i)
            shape.params[int(i)] = params[i];
        const Mesh drawn = generate_mesh(shape).value();
        ASSERT_EQ(collider["triangles"].size(), drawn.indices.size());
        // Triangle by triangle, the same corners in the same order.
        for (size_t t = 0; t < drawn.indices.size(); t += 97) {
            const Vec3 a = drawn.vertices[drawn.indices[t]].position;
            const Vec3 b = vec(collider["vertices"][collider["triangles"][t].get<size_t>()]);
            EXPECT_NEAR(glm::distance(a, b), 0, 0.002f) << "corner " << t;
        }
        EXPECT_LT(collider["vertices"].size(), drawn.vertices.size() / 2)
            << "each corner is kept once";
    }
}

TEST(Levels, ARecipeWithAnUnknownPieceIsRefused) {
    // A piece it cannot read, a curve without its turn, a loop too tight or too wide to drive.
    for (const char* recipe : {"S100 Q20", "R60", "S", "C60", "C60/", "H60", "L3", "L30"}) {
        SCOPED_TRACE(recipe);
        levels::Track t(0, levels::Theme::classic, {});
        EXPECT_THROW(t.lay(recipe), std::logic_error);
    }
}

/// The top faces of the MeshColliders of a laid track whose names start with `prefix`, in the
/// level's space (pieces are turned only about +Y).
struct Triangle {
    Vec3 a, b, c;
};
std::vector<Triangle> road_faces(const Json& objects, const std::string& prefix) {
    std::vector<Triangle> out;
    walk(objects, [&](const Json& o) {
        if (o["name"].get<std::string>().rfind(prefix, 0) != 0) return;
        const Json* mesh = component(o, "MeshCollider");
        if (!mesh) return;
        const Vec3 at = vec(o["position"]);
        const Quat turn = glm::angleAxis(glm::radians(o["rotation"][1].get<float>()), math::up);
        const Json& v = (*mesh)["mesh"]["vertices"];
        const Json& t = (*mesh)["mesh"]["triangles"];
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            auto corner = [&](size_t k) { return at + turn * vec(v[t[i + k].get<size_t>()]); };
            out.push_back({corner(0), corner(1), corner(2)});
        }
    });
    return out;
}

float distance_to(const std::vector<Triangle>& faces, const Vec3& p) {
    // The closest point of each triangle (clamped barycentric search is plenty for this).
    float best = 1e9f;
    for (const Triangle& f : faces) {
        const Vec3 n = glm::normalize(glm::cross(f.b - f.a, f.c - f.a));
        const Vec3 q = p - n * glm::dot(p - f.a, n);
        const bool inside = glm::dot(glm::cross(f.b - f.a, q - f.a), n) >= -1e-4f &&
                            glm::dot(glm::cross(f.c - f.b, q - f.b), n) >= -1e-4f &&
                            glm::dot(glm::cross(f.a - f.c, q - f.c), n) >= -1e-4f;
        if (inside) best = std::min(best, std::fabs(glm::dot(p - f.a, n)));
    }
    return best;
}

// The banked curve's and the loop's lines lie on the road their colliders are made of: down
// the middle of the rolled surface, and round the inside of the loop to where it comes down
// beside its entry. The banked curve asks more speed than a flat one of its radius where it is
// rolled, and no more where it is flat.
TEST(Levels, TheLineRunsOnTheBankedCurvesAndTheLoopsRoad) {
    levels::Track t(30, levels::Theme::scifi, {0, 30, 0, 40});
    t.lay("S40");
    const size_t curve_from = t.line().size();
    t.lay("C55/-90");
    const size_t curve_to = t.line().size();
    // Long enough to reach the loop's speed, short of the next checkpoint.
    t.lay("B140");
    const size_t loop_from = t.line().size();
    const levels::Frame entry = t.cursor();
    t.lay("L");
    const size_t loop_to = t.line().size();
    // The loop comes down beside where it went up, heading the same way.
    const levels::Frame exit = t.cursor();
    EXPECT_NEAR(glm::distance(Vec3(exit.x, exit.y, exit.z), Vec3(entry.x, entry.y, entry.z)),
                levels::loop_shift, 0.01f);
    EXPECT_EQ(exit.yaw, entry.yaw);
    t.lay("S100");
    const levels::LevelLayout l = t.finish();
    const Json objects = objects_of(l);
    const Json* line = nullptr;
    walk(objects, [&](const Json& o) {
        if (o["name"] == "Line") line = component(o, "CentreLine");
    });
    ASSERT_NE(line, nullptr);
    const Json& points = (*line)["points"];
    const Json& speeds = (*line)["speeds"];

    const std::vector<Triangle> banked = road_faces(objects, "Banked");
    const std::vector<Triangle> loop = road_faces(objects, "Loop");
    ASSERT_FALSE(banked.empty());
    ASSERT_FALSE(loop.empty());
    float highest = 0;
    for (size_t k = curve_from; k < curve_to; ++k) {
        const Vec3 p = vec(points[k]);
        EXPECT_LT(distance_to(banked, p), 0.05f) << "curve point " << k << " is off its road";
        highest = std::max(highest, p.y - 30);
    }
    EXPECT_GT(highest, 3) << "the centre of a rolled road stands above its level inner edge";
    const float flat = std::sqrt(0.5f * 9.81f * 55) * 3.6f;
    EXPECT_NEAR(speeds[curve_from].get<float>(), flat, 1) << "where the curve is still flat";
    EXPECT_GT(speeds[(curve_from + curve_to) / 2].get<float>(), flat + 10) << "where it is rolled";

    // The straight before it is long enough: no run-up of its own, whose points would not lie
    // on the loop.
    ASSERT_GT(loop_to - loop_from, 12u);
    float top = 0;
    for (size_t k = loop_from; k < loop_to; ++k) {
        const Vec3 p = vec(points[k]);
        EXPECT_LT(distance_to(loop, p), 0.05f) << "loop point " << k << " is off its road";
        top = std::max(top, p.y - 30);
    }
    EXPECT_GT(top, 15) << "the line goes over the loop's top";
}

// ---- driving every level ----

/// Records the tags of the volumes its car enters.
class TagLog : public Component {
    SKY_COMPONENT(TagLog)
public:
    std::vector<std::string> tags;
    void on_trigger_enter(Collider& other) override { tags.push_back(other.game_object().tag()); }
    bool saw(const std::string& tag) const {
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    }
    static void declare(TypeBuilder<TagLog>&) {}
};

struct DriveResult {
    bool finished = false, fell = false;
    float seconds = 0;
    std::string where;
};

class LevelDrive : public ::testing::Test {
protected:
    LevelDrive() {
        app::register_all_types();
        type_of<TagLog>();
        engine.add_system(&world);
        world.set_gravity(Vec3(0, -9.81f, 0));
    }
    ~LevelDrive() override {
        VehicleRegistry::set_player(nullptr);
        engine.remove_system(&world);
    }

    /// Loads level `i` under "Levels/Level<i>" with garage car `car` at its spawn point, with the
    /// track dispatcher on it, so the landing pads and drag strips act on the car as in the game.
    void load(int i, int car_index = 0, const levels::Pose* at = nullptr) {
        const levels::LevelLayout l = levels::level_layout(i);
        const levels::Pose start = at ? *at : l.spawn;
        content::SceneBuilder scene("LevelDrive");
        ObjectBuilder level("Level" + std::to_string(i));
        level.children(l.objects);
        scene.object(ObjectBuilder("Levels").child(level));
        ObjectBuilder car = content::cars::gameplay_car(car_index, "Car", "Car");
        car.position(start.x, start.y, start.z)
            .rotation(0, start.yaw, 0)
            .component("TagLog")
            .component("TriggerDetector");
        scene.object(car);
        // What the flight levels name of the gameplay scene around them.
        nlohmann::json whole = scene.json();
        levels::add_outside(whole);
        auto desc = parse_scene(whole.dump(), "level.json");
        ASSERT_TRUE(desc.ok()) << desc.error().message;
        engine.load_scene(desc.value());
        engine.apply_scene_change();
    }

    /// Drives the loaded level along its line: steers at a point ahead on the line and holds the
    /// line's speed there with the throttle and the brake.
    DriveResult drive(int i, float limit_seconds) {
        DriveResult run;
        GameObject* car_object = engine.find_path("Car");
        GameObject* line_object = engine.find_path(levels::level_path(i).str() + "/Line");
        if (!car_object || !line_object) return run;
        auto* car = car_object->get_component<CarController>();
        auto* log = car_object->get_component<TagLog>();
        auto* line = line_object->get_component<track::CentreLine>();
        const float dt = float(engine.clock().fixed_step);
        size_t seg = 0;
        const float lowest = line->world_point(0).y - 8;
        for (float t = 0; t < limit_seconds; t += dt) {
            const Vec3 pos = car->transform().position();
            float along = 0;
            seg = line->nearest_segment(pos, seg, t == 0 ? 0 : 6, along);
            // The target: a point 6 m plus half a second ahead along the line.
            const float ahead = 6 + std::max(0.0f, car->speed) / 3.6f * 0.5f;
            size_t k = seg + 1;
            float left = ahead - (1 - along) * glm::distance(line->world_point(seg),
                                                             line->world_point(seg + 1));
            const Quat to_local = glm::inverse(car->transform().rotation());
            // Not past a crest or a dip, where the road leaves the car's view.
            auto in_view = [&](size_t j) {
                const Vec3 l = to_local * (line->world_point(j) - pos);
                return l.z > 0 && std::fabs(l.y) < 0.35f * l.z;
            };
            while (left > 0 && k + 1 < line->points.size() && in_view(k + 1)) {
                left -= glm::distance(line->world_point(k), line->world_point(k + 1));
                ++k;
            }
            const Vec3 target = line->world_point(k);
            const Vec3 local = to_local * (target - pos);
            const float steer = std::atan2(local.x, std::max(0.5f, local.z));
            car->steerInput = std::clamp(steer * 2.5f, -1.0f, 1.0f);
            // The speed to hold: the slower of the next two points'.
            float want = std::min(line->speed_at(seg + 1),
                                  line->speed_at(std::min(seg + 2, line->points.size() - 1)));
            const float error = want - car->speed;
            car->throttleInput = std::clamp(error * 0.2f + 0.3f, 0.0f, 1.0f);
            car->brakeInput = error < -4 ? std::clamp(-error * 0.1f, 0.0f, 1.0f) : 0.0f;
            engine.frame(dt);
            // The ship level's road ends where its spaceship takes over (the ship finishes it).
            if (log->saw("LevelComplete") ||
                (i == levels::ship_level && log->saw("StealthTriggerLevel7"))) {
                run.finished = true;
                run.seconds = t;
                break;
            }
            const Vec3 now = car->transform().position();
            if (log->saw("LevelFailed") || now.y < lowest - 30) {
                run.fell = true;
                run.seconds = t;
                char buf[160];
                std::snprintf(buf, sizeof buf,
                              "at (%.1f, %.1f, %.1f), %.0f km/h, near line point %zu", now.x, now.y,
                              now.z, car->speed, seg);
                run.where = buf;
                break;
            }
        }
        if (!run.finished && !run.fell) {
            const Vec3 now = car->transform().position();
            char buf[160];
            std::snprintf(buf, sizeof buf, "at (%.1f, %.1f, %.1f), %.0f km/h, near line point %zu",
                          now.x, now.y, now.z, car->speed, seg);
            run.where = buf;
        }
        return run;
    }

    Engine engine;
    PhysicsWorld world;
};

// Under the sanitizers a drive runs many times slower: there every ninth level is driven (one or
// two of each mode), the normal build drives them all.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int level_step = 9;
#else
constexpr int level_step = 1;
#endif

// The slowest and the fastest car of the garage.
TEST_F(LevelDrive, ACarHoldingTheLineFinishesEveryLevelWithoutAFall) {
    const auto started = std::chrono::steady_clock::now();
    float game_seconds = 0;
    // The Korva level is flown as much as driven: the autopilot plays it (korva_level_test).
    for (const int car : {0, int(content::garage_cars.size()) - 1})
        for (int i = 0; i < levels::level_count - 1; i += level_step) {
            SCOPED_TRACE("car " + std::to_string(car) + ", level " + std::to_string(i));
            load(i, car);
            const DriveResult run = drive(i, 300);
            game_seconds += run.seconds;
            EXPECT_FALSE(run.fell) << "fell " << run.where;
            EXPECT_TRUE(run.finished || run.fell) << "stuck " << run.where;
        }
    const double real =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%.0f s of driving in %.2f s (%.0fx real time)\n", game_seconds, real,
                game_seconds / real);
}

// A car put back at a checkpoint stands still there: from every checkpoint the line must still
// carry it over the jumps ahead.
TEST_F(LevelDrive, ACarPutBackAtAnyCheckpointFinishesFromRest) {
    for (int i = 0; i < levels::level_count - 1; i += level_step) {
        const Json objects = objects_of(levels::level_layout(i));
        std::vector<levels::Pose> checkpoints;
        walk(objects, [&](const Json& o) {
            if (o.value("tag", "") != "CheckPoint") return;
            const Vec3 p = vec(o["position"]);
            checkpoints.push_back({p.x, p.y, p.z, o["rotation"][1].get<float>()});
        });
        for (size_t k = 1; k < checkpoints.size(); ++k) {
            SCOPED_TRACE("level " + std::to_string(i) + ", checkpoint " + std::to_string(k));
            load(i, 0, &checkpoints[k]);
            const DriveResult run = drive(i, 300);
            EXPECT_FALSE(run.fell) << "fell " << run.where;
            EXPECT_TRUE(run.finished || run.fell) << "stuck " << run.where;
        }
    }
}

// Released, the balls of level 20 roll off their shelf away from the road and drop to the ground.
TEST_F(LevelDrive, ReleasedBallsRollOffTheirShelfAwayFromTheRoad) {
    const int level = 20;
    load(level);
    const levels::LevelLayout l = levels::level_layout(level);
    ASSERT_TRUE(l.manager_fields.contains("balls"));
    std::vector<Rigidbody*> balls;
    for (const Json& path : l.manager_fields["balls"]) {
        GameObject* o = engine.find_path(path.get<std::string>());
        ASSERT_NE(o, nullptr) << path;
        balls.push_back(o->get_component<Rigidbody>());
        ASSERT_NE(balls.back(), nullptr);
    }
    const float road = levels::level_layout(level).spawn.y;
    engine.frame(engine.clock().fixed_step);
    for (Rigidbody* b : balls)
        EXPECT_LT(std::fabs(b->transform().position().y - road), 10) << "held up beside the road";
    for (Rigidbody* b : balls)
        b->isKinematic = false;
    auto* line = engine.find_path(levels::level_path(level).str() + "/Line")
                     ->get_component<track::CentreLine>();
    float closest = 1e9f;
    for (int k = 0; k < 600; ++k) {
        engine.frame(engine.clock().fixed_step);
        for (Rigidbody* b : balls) {
            const Vec3 p = b->transform().position();
            if (p.y < road - 4) continue;
            for (size_t i = 0; i < line->points.size(); ++i) {
                const Vec3 q = line->world_point(i);
                closest = std::min(closest, std::hypot(p.x - q.x, p.z - q.z));
            }
        }
    }
    EXPECT_GT(closest, levels::road_width / 2 + 2) << "a ball came onto the road";
    for (Rigidbody* b : balls)
        EXPECT_LT(b->transform().position().y, road - 10) << "still up at the road";
}

} // namespace
