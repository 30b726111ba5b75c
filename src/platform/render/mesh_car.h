#pragma once
// The "car_body" mesh kind: the bodies of the game's cars, each made of a few parts that are drawn
// with their own materials (paint, glass, lamps, dark trim). See mesh.h for the kind's size.

#include "platform/render/mesh.h"

namespace sky::car_mesh {

/// The body shapes: params.x of a "car_body" mesh.
enum Shape {
    classic = 0, ///< the test car's slab with a small wing
    hatchback,
    coupe,
    muscle,
    pickup,
    wedge, ///< a low wedge supercar
    hyper, ///< a hyper car with a big rear wing
    shape_count
};

/// The parts of a body: params.y of a "car_body" mesh.
enum Part {
    paint = 0,
    glass,
    headlights,
    taillights,
    trim, ///< bumpers, grille, sills and the wing's struts
    part_count
};

/// Adds part `part` of body `shape` at `size` (width, height, length; bottom at y = 0, nose
/// towards +Z) to `mesh`. Unknown shapes or parts add nothing and return false.
bool build(Mesh& mesh, Vec3 size, int shape, int part);

} // namespace sky::car_mesh
