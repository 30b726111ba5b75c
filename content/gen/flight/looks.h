#pragma once
// Small helpers the flight builders share: looks, paint, tagged volumes and placing.

#include "builder/scene_builder.h"
#include "gen/flight/flight.h"

#include <array>
#include <string>

namespace sky::content::flight {

/// A MeshRenderer's fields: a generated mesh kind, its size, and a material (a library name or
/// an inline material).
inline Json looks(const std::string& mesh, Json size, Json material) {
    return {{"mesh", mesh}, {"size", std::move(size)}, {"material", std::move(material)}};
}

/// The glossy car paint in another colour.
inline Json paint(std::array<float, 3> rgb) {
    return {{"base", "CarPaint"}, {"color", {rgb[0], rgb[1], rgb[2], 1}}};
}

/// A trigger box tagged `tag`, `size` across, centred `centre` from the object's origin.
inline ObjectBuilder volume(const std::string& name, const std::string& tag,
                            std::array<float, 3> centre, std::array<float, 3> size) {
    return ObjectBuilder(name).tag(tag).component("BoxCollider",
                                                  {{"size", {size[0], size[1], size[2]}},
                                                   {"center", {centre[0], centre[1], centre[2]}},
                                                   {"isTrigger", true}});
}

/// Puts `o` at the place.
inline ObjectBuilder& placed(ObjectBuilder& o, Place p) {
    o.position(p.x, p.y, p.z);
    if (p.yaw != 0) o.rotation(0, p.yaw, 0);
    return o;
}

} // namespace sky::content::flight
