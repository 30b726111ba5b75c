#pragma once
// Generated meshes. A MeshRenderer names a kind, a size and up to four parameters; the same
// description gives the same triangles everywhere, so physics colliders of track pieces can be
// built from exactly what is drawn.
//
// Kinds (size in metres; params unused unless listed):
//   "box"       centred; size = extents
//   "wedge"     centred box with the top sloping from the front bottom edge (-Z) up to the back
//               top edge (+Z)
//   "cylinder"  axis Y, centred; size = diameter x, height, diameter z; params.x = sides (16)
//   "cone"      as cylinder, pointed at the top
//   "sphere"    centred; size = diameters; params.x = segments (16)
//   "quad"      flat, facing up (+Y), centred; size.x by size.z
//   Track pieces: the driving surface's top is at the object's origin, the piece starts there
//   heading +Z, and its cross-section is size.x wide and size.y thick (below the surface).
//   "road"      straight, size.z long; ends at (0, 0, size.z)
//   "ramp"      straight and rising: size = width, rise, length; params.x = thickness (0.5); ends
//               at (0, rise, length), pitched up by atan(rise / length)
//   "curve"     a flat arc: params.x = radius of the centre line, params.y = turn in degrees
//               (positive turns right), params.z = segments (16). With a turn of a degrees it
//               ends at (r - r cos a, 0, r sin a), heading turned by a about +Y. params.w =
//               bank in degrees: the road rolls into the turn about its inner edge, which stays
//               level, eased in over the first and out over the last part (curve_bank_share)
//   "loop"      a vertical loop driven on its inside: params.x = radius, params.y = sideways
//               shift from entry to exit (1.2 x width), params.z = segments (48). Ends at
//               (shift, 0, 0) heading +Z again
//   Vehicles:
//   "car_body"  a low-poly car body: size = width, height, length; bottom at y = 0, centred on
//               x and z; the nose towards +Z. params.x = shape, params.y = part (paint, glass,
//               head lamps, tail lamps, trim: each drawn in its own material); see mesh_car.h.
//               Wheels are separate objects.
//   "wheel"     axle along X, centred; size = width, diameter, diameter; params.x = sides (14)
//   "coin"      a disc facing +Z, centred; size = diameter x, diameter y, thickness
//   Aircraft (mesh_aircraft.cpp), centred, the nose towards +Z, flat-shaded:
//   "plane"     a propeller plane: size = wingspan, height, length
//   "spaceship" a fighter-like spaceship: size = width, height, length
//   "asteroid"  a lumpy rock: size = diameters; params.x = which rock, params.y = lumpiness (0.25)
// Triangles wind counter-clockwise about their outward normal (right-hand rule).

#include "platform/core/math.h"
#include "platform/core/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sky {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices; ///< three per triangle
    Vec3 bounds_min{0}, bounds_max{0};

    size_t triangle_count() const { return indices.size() / 3; }
};

/// What a mesh is made from.
struct MeshSpec {
    std::string kind = "box";
    Vec3 size{1, 1, 1};
    Vec4 params{0, 0, 0, 0};
    bool operator==(const MeshSpec&) const = default;
};

/// The share of a curve's bank at `u` (0 entry .. 1 exit): eased from 0 to 1 over the first
/// `curve_bank_ramp` of the turn and back to 0 over the last.
inline constexpr float curve_bank_ramp = 0.3f;
float curve_bank_share(float u);

const std::vector<std::string>& mesh_kinds();
/// Builds a mesh; an unknown kind or an unusable size is the error.
Result<Mesh> generate_mesh(const MeshSpec& shape);
/// The mesh of `shape`, generated on first use and shared with everyone who asks for the same
/// shape while any of them still holds it; the error says why a shape makes none. The holders
/// own the mesh (the scene's renderers, the last frame's view): once none is left it is freed.
/// Main thread.
Result<std::shared_ptr<const Mesh>> shared_mesh(const MeshSpec& shape);
/// Shared meshes someone still holds.
size_t shared_mesh_count();

/// The aircraft kinds, made in mesh_aircraft.cpp.
const std::vector<std::string>& aircraft_mesh_kinds();
/// Builds `shape` into `out` when it is an aircraft kind; false for any other kind.
bool aircraft_mesh(const MeshSpec& shape, Mesh& out);

} // namespace sky
