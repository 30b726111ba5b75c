// Generated meshes: every kind is a well-formed, outward-facing mesh, and the track pieces end
// where their description says, so pieces chain and colliders match what is drawn.

#include "platform/render/mesh.h"
#include "platform/render/mesh_car.h"

#include <array>
#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace sky;

namespace {

// Looks for an actual vertex, not for a point on the surface: the middle of a face fails although
// the mesh passes through it. With positions in metres the default tolerance is a millimetre, and
// a distance equal to it does not count.
bool has_vertex_near(const Mesh& m, Vec3 p, float tol = 1e-3f) {
    for (const Vertex& v : m.vertices)
        if (glm::distance(v.position, p) < tol) return true;
    return false;
}

/// Edges of `m` that do not have exactly one partner running the other way round, vertices
/// welded by position (the faces of a shape keep their own vertices for their own normals), named
/// by their ends in tenths of a millimetre. A closed surface with every triangle wound the same
/// way has none.
std::vector<std::string> open_edges(const Mesh& m) {
    // Whole numbers make the copies of one corner equal as map keys despite rounding errors:
    // 0.50001 and 0.49999 both become 5000, and -0.00001 and 0 both become 0.
    const auto key = [&](uint32_t i) {
        const Vec3 p = glm::round(m.vertices[i].position * 1e4f);
        return std::array<long, 3>{long(p.x), long(p.y), long(p.z)};
    };
    std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> edges;
    // Reads three indices at a time, so the count must be a multiple of three and every index in
    // range; the caller asserts both first. The `% 3` closes the triangle: 0-1, 1-2, 2-0.
    for (size_t t = 0; t < m.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e)
            ++edges[{key(m.indices[t + e]), key(m.indices[t + (e + 1) % 3])}];
    std::vector<std::string> open;
    for (const auto& [edge, n] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        // A triangle wound against its neighbour runs their common edge the same way, so that edge
        // has n = 2 and no partner. Where A-B occurs twice and B-A once, both directions are
        // listed.
        if (n != 1 || back == edges.end() || back->second != 1) {
            const auto& [a, b] = edge;
            open.push_back("(" + std::to_string(a[0]) + " " + std::to_string(a[1]) + " " +
                           std::to_string(a[2]) + ")-(" + std::to_string(b[0]) + " " +
                           std::to_string(b[1]) + " " + std::to_string(b[2]) + ") x" +
                           std::to_string(n));
        }
    }
    return open;
}

TEST(MeshTest, EveryKindIsClosedUnderItsIndicesWithUnitNormalsAndOutwardWinding) {
    // Every kind but the flat quad is a closed solid.
    struct Case {
        MeshSpec shape;
        bool closed = true;
    };
    std::vector<Case> cases = {
        {{"box", {1, 2, 3}}},
        {{"wedge", {2, 1, 4}}},
        {{"cylinder", {1, 2, 1}}},
        {{"cone", {1, 2, 1}}},
        {{"sphere", {2, 2, 2}}},
        {{"quad", {10, 1, 10}}, false},
        {{"road", {8, 0.5f, 20}}},
        {{"ramp", {8, 3, 12}}},
        {{"curve", {8, 0.5f, 1}, {20, 90, 16, 0}}},
        {{"curve", {8, 0.5f, 1}, {20, -45, 8, 0}}},
        {{"loop", {6, 0.5f, 1}, {10, 0, 48, 0}}},
        {{"car_body", {1.8f, 1.3f, 4}}},
        {{"wheel", {0.3f, 0.7f, 0.7f}}},
        {{"coin", {1, 1, 0.1f}}},
        {{"plane", {9, 2.4f, 7}}},
        {{"spaceship", {7, 1.8f, 9}}},
        {{"asteroid", {4, 3, 5}, {3, 0.3f, 0, 0}}},
    };
    // Every car body, every one of its parts.
    for (int shape = 0; shape < car_mesh::shape_count; ++shape)
        for (int part = 0; part < car_mesh::part_count; ++part)
            cases.push_back({{"car_body", {1.9f, 1.2f, 4.5f}, {float(shape), float(part), 0, 0}}});
    // A failed ASSERT ends the whole test, so the shapes after it go unchecked, while a failed
    // EXPECT lets the loop go on. The trace names the shape in either case.
    for (const auto& [s, closed] : cases) {
        SCOPED_TRACE(s.kind + " " + std::to_string(s.params.x) + " " + std::to_string(s.params.y));
        auto r = generate_mesh(s);
        ASSERT_TRUE(r.ok()) << r.error().message;
        const Mesh& m = r.value();
        ASSERT_GT(m.triangle_count(), 0u);
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // Must come before the loops below, which use the indices to read vertices without
        // checking them.
        for (uint32_t i : m.indices)
            ASSERT_LT(i, m.vertices.size());
        int against = 0;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            const Vertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                         &c = m.vertices[m.indices[t + 2]];
            // The cross product points to the side from which a, b, c run counter-clockwise:
            // (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and swapping the last two gives (0,0,-1).
            // Its length is twice the area, hence zero for a degenerate triangle. Only the sign of
            // the dot product matters, so the normals can be summed without averaging.
            const Vec3 g = glm::cross(b.position - a.position, c.position - a.position);
            ASSERT_GT(glm::length(g), 0) << "no degenerate triangles";
            if (glm::dot(g, a.normal + b.normal + c.normal) <= 0) ++against;
        }
        EXPECT_EQ(against, 0)
            << "triangles wind counter-clockwise about their normals (the renderer culls by it)";
        for (const Vertex& v : m.vertices) {
            ASSERT_NEAR(glm::length(v.normal), 1, 1e-3f);
            ASSERT_TRUE(std::isfinite(v.uv.x) && std::isfinite(v.uv.y));
        }
        const std::vector<std::string> open = open_edges(m);
        if (closed) {
            // The message is built only when the check fails, so `open[0]` is not read from an
            // empty list.
            EXPECT_TRUE(open.empty()) << open.size() << " open edges, first " << open[0];
            // Closed and wound one way, it encloses a positive volume only if that way is out.
            double volume = 0;
            // Adds the signed volumes of the tetrahedra between the origin and each triangle. Over
            // a closed surface the parts outside the solid cancel, wherever the origin lies, and
            // turning every triangle round would flip the sign of the sum.
            for (size_t t = 0; t < m.indices.size(); t += 3)
                volume += glm::dot(m.vertices[m.indices[t]].position,
                                   glm::cross(m.vertices[m.indices[t + 1]].position,
                                              m.vertices[m.indices[t + 2]].position)) /
                          6;
            EXPECT_GT(volume, 0) << "the faces turn outwards";
        } else
            EXPECT_EQ(open.size(), 4u) << "a flat quad's edges are its border";
    }
}

TEST(MeshTest, CentredShapesFillTheirSize) {
    // Half of each size is exact in a float, so these bounds can be compared without a tolerance.
    const Mesh box = generate_mesh({"box", {1, 2, 3}}).value();
    EXPECT_EQ(box.bounds_min, Vec3(-0.5f, -1, -1.5f));
    EXPECT_EQ(box.bounds_max, Vec3(0.5f, 1, 1.5f));
    const Mesh wheel = generate_mesh({"wheel", {0.3f, 0.7f, 0.7f}}).value();
    EXPECT_NEAR(wheel.bounds_max.x, 0.15f, 1e-5f) << "the axle runs along X";
    EXPECT_NEAR(wheel.bounds_max.y, 0.35f, 1e-5f);
    const Mesh car = generate_mesh({"car_body", {1.8f, 1.3f, 4}}).value();
    EXPECT_GE(car.bounds_min.y, 0) << "a car body stands on y = 0";
    EXPECT_NEAR(car.bounds_max.y, 1.3f, 1e-5f);
    EXPECT_NEAR(car.bounds_max.z, 2, 1e-5f);
    EXPECT_NEAR(car.bounds_min.z, -2, 1e-5f);
    // The aircraft stay inside their size, the nose reaching its front.
    for (const MeshSpec& s :
         {MeshSpec{"plane", {9, 2.4f, 7}}, MeshSpec{"spaceship", {7, 1.8f, 9}}}) {
        SCOPED_TRACE(s.kind);
        const Mesh m = generate_mesh(s).value();
        // Compared axis by axis: the plane must lie within 4.5, 1.2 and 3.5 of the origin, give or
        // take 0.0001, and its wings must span more than 8.1 of the 9.
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(m.bounds_min, -s.size * 0.5f - 1e-4f)));
        EXPECT_TRUE(glm::all(glm::lessThanEqual(m.bounds_max, s.size * 0.5f + 1e-4f)));
        EXPECT_NEAR(m.bounds_max.z, s.size.z / 2, 1e-4f) << "the nose is at +Z";
        EXPECT_GT(m.bounds_max.x - m.bounds_min.x, 0.9f * s.size.x) << "the wings span it";
    }
    // Size and remaining parameters are the same for both rocks, so only the first parameter can
    // make their bounds differ.
    const Mesh rock = generate_mesh({"asteroid", {4, 4, 4}, {3, 0, 0, 0}}).value();
    const Mesh other = generate_mesh({"asteroid", {4, 4, 4}, {4, 0, 0, 0}}).value();
    EXPECT_NE(rock.bounds_max, other.bounds_max) << "another number, another rock";
}

TEST(MeshTest, CarBodiesKeepInsideTheirSizeAndEachShapeIsItsOwn) {
    // `half` keeps the full height in y, because the body stands on y = 0 and is centred only in x
    // and z.
    const Vec3 size{1.9f, 1.2f, 4.5f}, half{0.95f, 1.2f, 2.25f};
    std::vector<Mesh> bodies;
    for (int shape = 0; shape < car_mesh::shape_count; ++shape) {
        SCOPED_TRACE(shape);
        // Starts inside out, so the first part sets both corners. The limits below apply to all
        // parts of a shape together; a single part may be much smaller.
        Vec3 lo{1e9f}, hi{-1e9f};
        for (int part = 0; part < car_mesh::part_count; ++part) {
            const Mesh m =
                generate_mesh({"car_body", size, {float(shape), float(part), 0, 0}}).value();
            lo = glm::min(lo, m.bounds_min);
            hi = glm::max(hi, m.bounds_max);
            // One paint mesh is kept per shape, in order, so an index into `bodies` is also the
            // shape number that the message prints.
            if (part == car_mesh::paint) bodies.push_back(m);
        }
        // Lamps and bumpers may stand a finger's width proud of the paint.
        EXPECT_GE(lo.y, 0) << "nothing below the body's bottom";
        EXPECT_GT(lo.x, -half.x * 1.03f);
        EXPECT_LT(hi.x, half.x * 1.03f);
        EXPECT_LT(hi.y, half.y * 1.04f);
        EXPECT_GT(lo.z, -half.z * 1.03f);
        EXPECT_LT(hi.z, half.z * 1.03f);
        EXPECT_GT(hi.y, 0.8f * half.y) << "tall enough to show a roof or a wing";
        // Here 4.275 of the 4.5 length.
        EXPECT_GT(hi.z - lo.z, 1.9f * half.z) << "nose to tail";
    }
    for (size_t a = 0; a < bodies.size(); ++a)
        for (size_t b = a + 1; b < bodies.size(); ++b) {
            // Unequal vertex counts already settle it and skip the loop, which therefore never
            // reads past the end of the other body. Positions are compared exactly, and the first
            // difference stops the loop.
            bool same = bodies[a].vertices.size() == bodies[b].vertices.size();
            for (size_t i = 0; same && i < bodies[a].vertices.size(); ++i)
                same = bodies[a].vertices[i].position == bodies[b].vertices[i].position;
            EXPECT_FALSE(same) << "shapes " << a << " and " << b << " are the same body";
        }
    // Each case is one past the last valid number, first for the shape and then for the part, with
    // the other number valid.
    for (const Vec4 p :
         {Vec4(car_mesh::shape_count, 0, 0, 0), Vec4(1, car_mesh::part_count, 0, 0)}) {
        auto r = generate_mesh({"car_body", size, p});
        ASSERT_FALSE(r.ok()) << p.x << " " << p.y;
        EXPECT_THAT(r.error().message, ::testing::HasSubstr("no shape"));
    }
}

TEST(MeshTest, TrackPiecesStartAtTheOriginWithTheSurfaceOnTopAndEndWhereTheNextOneStarts) {
    const float w = 8, t = 0.5f;
    const Mesh road = generate_mesh({"road", {w, t, 20}}).value();
    EXPECT_NEAR(road.bounds_max.y, 0, 1e-6f) << "the driving surface is at the origin's height";
    EXPECT_NEAR(road.bounds_min.y, -t, 1e-6f);
    // Opposite corners, (-4, 0, 0) and (4, 0, 20), pin down the width, the start and the length
    // together.
    EXPECT_TRUE(has_vertex_near(road, {-w / 2, 0, 0}));
    EXPECT_TRUE(has_vertex_near(road, {w / 2, 0, 20}));

    const Mesh ramp = generate_mesh({"ramp", {w, 3, 12}}).value();
    EXPECT_TRUE(has_vertex_near(ramp, {w / 2, 3, 12})) << "a ramp ends at (0, rise, length)";
    EXPECT_TRUE(has_vertex_near(ramp, {-w / 2, 0, 0}));

    // A right turn of 90 degrees on a radius of 20 ends at (20, 0, 20) heading +X: its last
    // cross-section spans z = 20 -/+ w/2.
    const Mesh right = generate_mesh({"curve", {w, t, 1}, {20, 90, 16, 0}}).value();
    // The ends of that section are (20, 0, 16) and (20, 0, 24). Both lie at x = 20, which holds
    // only if the piece has turned the full 90 degrees.
    EXPECT_TRUE(has_vertex_near(right, {20, 0, 20 - w / 2}));
    EXPECT_TRUE(has_vertex_near(right, {20, 0, 20 + w / 2}));
    const Mesh left = generate_mesh({"curve", {w, t, 1}, {20, -90, 16, 0}}).value();
    EXPECT_TRUE(has_vertex_near(left, {-20, 0, 20 - w / 2})) << "a negative turn goes left";

    // The shift exceeds the width of 6, so the way in covers x from -3 to 3 and the way out 4.2 to
    // 10.2, clear of each other. The vertex sought at the exit is the 4.2 edge, back at z = 0 and
    // height 0.
    const float r = 10, shift = 7.2f;
    const Mesh loop = generate_mesh({"loop", {6, t, 1}, {r, shift, 48, 0}}).value();
    EXPECT_NEAR(loop.bounds_max.y, 2 * r + t, 0.05f)
        << "the loop's top is its diameter up (plus the thickness)";
    EXPECT_TRUE(has_vertex_near(loop, {shift - 3, 0, 0}, 1e-2f)) << "it comes out shifted sideways";
    EXPECT_TRUE(has_vertex_near(loop, {-3, 0, 0}, 1e-2f));
    // At the top the driving surface faces down, towards the loop's centre.
    bool found = false;
    // The height picks out the driving surface at 20, as the outer side of the track is at 20.5.
    // The normal then has to point almost straight down.
    for (const Vertex& v : loop.vertices)
        if (std::fabs(v.position.y - 2 * r) < 1e-3f && v.normal.y < -0.99f) found = true;
    EXPECT_TRUE(found);
}

TEST(MeshTest, UnusableDescriptionsAreErrorsThatSayWhy) {
    struct Case {
        MeshSpec shape;
        const char* says;
    } cases[] = {
        {{"teapot", {1, 1, 1}}, "unknown mesh kind 'teapot' (known: box, "},
        {{"box", {1, 0, 1}}, "size above 0"},
        {{"box", {-1, 1, 1}}, "size above 0"},
        {{"box", {NAN, 1, 1}}, "size above 0"},
        {{"box", {1, 1, 1e9f}}, "below 100 km"},
        {{"curve", {8, 1, 1}, {3, 90, 16, 0}}, "radius must exceed half the width"},
        {{"sphere", {1, 1, 1}, {INFINITY, 0, 0, 0}}, "unusable parameter"},
    };
    // Each case must fail for its own reason, so the message is checked too: the curve's radius of
    // 3, for example, is less than half its width of 8. NAN needs a case of its own because every
    // ordered comparison with it is false, so a plain `size <= 0` would not catch it.
    for (const Case& c : cases) {
        auto r = generate_mesh(c.shape);
        ASSERT_FALSE(r.ok()) << c.shape.kind;
        EXPECT_THAT(r.error().message, ::testing::HasSubstr(c.says));
    }
}

TEST(MeshTest, SharedMeshesAreMadeOncePerDescription) {
    // The first two descriptions are separate but equal objects, so the match has to go by their
    // values. The third differs only in length.
    auto a = shared_mesh({"road", {8, 0.5f, 20}}).value();
    auto b = shared_mesh({"road", {8, 0.5f, 20}}).value();
    auto c = shared_mesh({"road", {8, 0.5f, 30}}).value();
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_FALSE(shared_mesh({"teapot", {1, 1, 1}}).ok());
}

} // namespace
