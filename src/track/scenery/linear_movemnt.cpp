/*
 * Slides an object away from its recorded start and converts its direction setting between scene
 * data and the enum. start() overwrites any startingPos from the scene, and update() measures its
 * distance from that point. On the data side check() vets a value, assign() stores it and dump()
 * writes it back, all by way of the enum's number, which also indexes the two tables.
 */
#include "track/scenery/linear_movemnt.h"

#include "platform/core/engine.h"

#include <array>

namespace sky::track {

namespace {
// Both tables follow the order of MovementDirections: index 4 is "forward" here and (0, 0, 1)
// below. A new direction needs its entry at the same index in each.
constexpr std::array<const char*, 6> direction_names = {"up",    "down",    "left",
                                                        "right", "forward", "backward"};
constexpr std::array<Vec3, 6> direction_vectors = {Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(-1, 0, 0),
                                                   Vec3(1, 0, 0), Vec3(0, 0, 1),  Vec3(0, 0, -1)};
} // namespace

Vec3 direction_vector(MovementDirections d) {
    // assign() casts whatever integer the scene holds, so the range is tested here before it is
    // used as an index.
    const int i = static_cast<int>(d);
    if (i < 0 || i >= static_cast<int>(direction_vectors.size())) return Vec3(0);
    return direction_vectors[static_cast<size_t>(i)];
}

void LinearMovemnt::declare(TypeBuilder<LinearMovemnt>& t) {
    t.field("movementDirections", &LinearMovemnt::movementDirections)
        .field("startingPos", &LinearMovemnt::startingPos)
        .field("movementSpeed", &LinearMovemnt::movementSpeed)
        .field("distanceToTravel", &LinearMovemnt::distanceToTravel);
}

void LinearMovemnt::start() {
    startingPos = transform().position();
}

void LinearMovemnt::update() {
    // The distance is tested before the step, so the last step may pass the limit: with a distance
    // of 1 and steps of 0.4 the object reaches 0.4, 0.8 and 1.2, then snaps back on the next
    // frame.
    if (glm::distance(transform().position(), startingPos) < distanceToTravel) {
        const float dt = static_cast<float>(engine().clock().delta);
        transform().translate(direction_vector(movementDirections) * dt * movementSpeed);
    } else {
        transform().set_position(startingPos);
    }
}

} // namespace sky::track

namespace sky {

Status FieldCodec<track::MovementDirections>::check(const Json& v, const CheckContext& ctx) {
    if (v.is_string()) {
        for (const char* n : track::direction_names)
            if (v.get_ref<const std::string&>() == n) return {};
        return Error{std::string("expected ") + kind + ", got \"" + v.get<std::string>() + "\""};
    }
    if (v.is_number()) return FieldCodec<int>::check(v, ctx);
    return Error{std::string("expected ") + kind + ", got " + detail::json_kind(v)};
}

void FieldCodec<track::MovementDirections>::assign(track::MovementDirections& f, const Json& v,
                                                   const BindContext& ctx) {
    if (v.is_string()) {
        // A name that matches no entry leaves the field as it was; reporting such a name is the
        // job of check().
        for (size_t i = 0; i < track::direction_names.size(); ++i)
            if (v.get_ref<const std::string&>() == track::direction_names[i])
                f = static_cast<track::MovementDirections>(i);
        return;
    }
    int i = 0;
    FieldCodec<int>::assign(i, v, ctx);
    f = static_cast<track::MovementDirections>(i);
}

Json FieldCodec<track::MovementDirections>::dump(const track::MovementDirections& d) {
    const int i = static_cast<int>(d);
    if (i >= 0 && i < static_cast<int>(track::direction_names.size()))
        return track::direction_names[static_cast<size_t>(i)];
    // A value without a name is written as its number, which assign() can read back unchanged.
    return i;
}

} // namespace sky
