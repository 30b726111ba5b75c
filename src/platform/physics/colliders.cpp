/*
 * Turns the plain scene fields of each collider into a Bullet shape, and moves triangle meshes
 * between JSON and MeshData. Each make_shape bakes the object's world scale into the dimensions or
 * points before Bullet sees them, and answers unusable data with nullptr and a reason in `why`.
 * Box, sphere and hull shapes hold their own data, while a mesh shape reads buffers kept in its
 * MeshCollider, which ties their lifetimes together. For scene files, check has to accept the JSON
 * before assign reads it.
 */
#include "platform/physics/colliders.h"

#include "platform/core/reflect.h"
#include "platform/physics/world_impl.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace sky {

using namespace physics_detail;

/// A triangle mesh in a scene file: {"vertices": [[x, y, z], ...], "triangles": [i, j, k, ...]}.
template <> struct FieldCodec<MeshData> {
    static constexpr const char* kind =
        "a mesh {\"vertices\": [[x, y, z], ...], \"triangles\": [i, j, k, ...]}";
    // Caps vertices and, separately, triangles at 1,048,576, so a mesh has at most 3,145,728
    // indices and the counts handed to Bullet as int cannot overflow.
    static constexpr size_t max_vertices = 1u << 20;
    static Status check(const Json& v, const CheckContext&) {
        if (!v.is_object())
            return Error{std::string("expected ") + kind + ", got " + detail::json_kind(v)};
        for (auto& [k, _] : v.items())
            if (k != "vertices" && k != "triangles") return Error{"a mesh has no '" + k + "'"};
        auto vs = v.find("vertices");
        auto ts = v.find("triangles");
        if (vs == v.end() || !vs->is_array())
            return Error{"a mesh needs \"vertices\": a list of [x, y, z]"};
        if (ts == v.end() || !ts->is_array())
            return Error{"a mesh needs \"triangles\": a list of vertex indices"};
        if (vs->size() > max_vertices)
            return Error{"a mesh has at most " + std::to_string(max_vertices) + " vertices"};
        for (size_t i = 0; i < vs->size(); ++i) {
            if (Status s = detail::check_floats((*vs)[i], 3); !s)
                return detail::prefixed("vertices[" + std::to_string(i) + "]: ", std::move(s));
        }
        // The empty list needs its own test, because 0 % 3 is 0 and would pass the second one.
        if (ts->empty() || ts->size() % 3 != 0)
            return Error{"\"triangles\" must hold three vertex indices per triangle, got " +
                         std::to_string(ts->size()) + " indices"};
        if (ts->size() > 3 * max_vertices)
            return Error{"a mesh has at most " + std::to_string(max_vertices) + " triangles"};
        for (size_t i = 0; i < ts->size(); ++i) {
            const Json& t = (*ts)[i];
            if (Status s = detail::check_int(t); !s)
                return detail::prefixed("triangles[" + std::to_string(i) + "]: ", std::move(s));
            // Compared as a double, so an index too large for an int is refused here, before
            // assign narrows it. With 4 vertices, 0 to 3 pass and 4 is refused.
            const double d = t.get<double>();
            if (d < 0 || d >= static_cast<double>(vs->size()))
                return Error{"triangles[" + std::to_string(i) + "]: vertex " + t.dump() +
                             " does not exist (the mesh has " + std::to_string(vs->size()) +
                             " vertices)"};
        }
        return {};
    }
    // Relies on check for the layout and the index range. Clearing first makes a second assign
    // replace the mesh instead of adding to it.
    static void assign(MeshData& f, const Json& v, const BindContext&) {
        f.vertices.clear();
        f.triangles.clear();
        for (const Json& p : v["vertices"])
            f.vertices.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
        for (const Json& t : v["triangles"])
            f.triangles.push_back(static_cast<int>(t.get<double>()));
    }
    static Json dump(const MeshData& m) {
        Json vs = Json::array();
        for (const Vec3& p : m.vertices)
            vs.push_back(Json::array({p.x, p.y, p.z}));
        return Json{{"vertices", vs}, {"triangles", m.triangles}};
    }
};

namespace {
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string show(const Vec3& v) {
    return fmt::format("[{}, {}, {}]", v.x, v.y, v.z);
}
} // namespace

// ---- box ----

void BoxCollider::declare(TypeBuilder<BoxCollider>& t) {
    t.base<Collider>().field("size", &BoxCollider::size);
}

std::unique_ptr<btCollisionShape> BoxCollider::make_shape(const Vec3& scale, std::string& why) {
    // Bullet takes half extents. The absolute scale lets a mirrored object keep its box: size 2 at
    // scale -3 gives 3. A negative size stays negative and is refused below.
    const Vec3 half = size * glm::abs(scale) * 0.5f;
    // NaN is not <= 0, so the comparisons alone would let it through.
    if (!finite(half) || half.x <= 0 || half.y <= 0 || half.z <= 0) {
        why = "a box needs a size above 0 on every axis, got " + show(size * glm::abs(scale));
        return nullptr;
    }
    auto box = std::make_unique<btBoxShape>(to_bt(half));
    // Bullet rounds a box's edges by its margin; keep thin pads (trigger strips) their size.
    const float smallest = std::min({half.x, half.y, half.z});
    // A smallest half extent of 0.1 gives a margin of 0.025; from 0.16 upwards the margin stays at
    // 0.04.
    box->setMargin(std::min(btScalar(0.04), btScalar(0.25f * smallest)));
    return box;
}

// ---- sphere ----

void SphereCollider::declare(TypeBuilder<SphereCollider>& t) {
    t.base<Collider>().field("radius", &SphereCollider::radius);
}

std::unique_ptr<btCollisionShape> SphereCollider::make_shape(const Vec3& scale, std::string& why) {
    const Vec3 s = glm::abs(scale);
    // A sphere cannot be stretched, so one factor has to serve all axes: radius 0.5 at scale (1,
    // -2, 0.5) gives 1.
    const float r = radius * std::max({s.x, s.y, s.z});
    if (!std::isfinite(r) || r <= 0) {
        why = fmt::format("a sphere needs a radius above 0, got {}", r);
        return nullptr;
    }
    return std::make_unique<btSphereShape>(r);
}

// ---- convex hull ----

void ConvexCollider::declare(TypeBuilder<ConvexCollider>& t) {
    t.base<Collider>().field("points", &ConvexCollider::points);
}

std::unique_ptr<btCollisionShape> ConvexCollider::make_shape(const Vec3& scale, std::string& why) {
    std::vector<Vec3> p;
    p.reserve(points.size());
    // The scale keeps its sign here, so a negative axis mirrors the points, which a box or sphere
    // would not show.
    for (const Vec3& x : points)
        p.push_back(x * scale);
    if (p.size() < 4) {
        why = fmt::format("a convex hull needs at least 4 points, got {}", p.size());
        return nullptr;
    }
    for (const Vec3& x : p)
        if (!finite(x)) {
            why = "a convex hull point is not a finite number";
            return nullptr;
        }
    // The points must span a volume: find the far point from the first, the far point from that
    // line, and the far point from that plane.
    auto farthest = [&p](auto&& dist) {
        // Starting below zero lets a distance of 0 win, so coinciding points still give a valid
        // index. On a tie the earlier point stays.
        size_t best = 0;
        float d = -1;
        for (size_t i = 0; i < p.size(); ++i)
            if (float x = dist(p[i]); x > d) d = x, best = i;
        return std::pair{best, d};
    };
    const Vec3 a = p[0];
    const auto [ib, db] = farthest([&](const Vec3& x) { return glm::length(x - a); });
    const Vec3 b = p[ib];
    const Vec3 ab = b - a;
    // The cross product's length is the distance from the line times the length of ab; that factor
    // is the same for every point, so the largest value marks the farthest one.
    const auto [ic, dc] =
        farthest([&](const Vec3& x) { return glm::length(glm::cross(ab, x - a)); });
    const Vec3 n = glm::cross(ab, p[ic] - a);
    const auto [id, dd] = farthest([&](const Vec3& x) { return std::abs(glm::dot(n, x - a)); });
    const float extent = std::max(db, 1e-6f);
    // The first two tests refuse a cloud shorter than 1e-5, or one within 1e-5 of a line. The
    // third compares a volume with the cube of the extent, so it is relative to size. Unit cube
    // corners starting at the origin give db = 1.73 and dd = 1 against a limit of about 0.00005; a
    // flat square gives dd = 0 and is refused.
    if (db < 1e-5f || dc < 1e-5f * extent || dd < 1e-5f * extent * extent * extent) {
        why = "the points of a convex hull lie in one plane or on one line: it has no volume";
        return nullptr;
    }
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounding box update, which then runs once after the last point
    // instead of for each one.
    for (const Vec3& x : p)
        hull->addPoint(to_bt(x), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    return hull;
}

// ---- triangle mesh ----

void MeshCollider::declare(TypeBuilder<MeshCollider>& t) {
    t.base<Collider>().field("mesh", &MeshCollider::mesh);
}

// Defined here because arrays_ points to a type that the header only declares.
MeshCollider::MeshCollider() = default;
// The buffers are members of this class and die before the base class's shape_, so the shape that
// reads them has to go first.
MeshCollider::~MeshCollider() {
    drop_shape();
}

std::unique_ptr<btCollisionShape> MeshCollider::make_shape(const Vec3& scale, std::string& why) {
    // Data written at run time is not checked by the loader: check it here.
    if (mesh.triangles.empty() || mesh.triangles.size() % 3 != 0) {
        why = fmt::format("a mesh needs three vertex indices per triangle, got {}",
                          mesh.triangles.size());
        return nullptr;
    }
    for (int i : mesh.triangles)
        if (i < 0 || static_cast<size_t>(i) >= mesh.vertices.size()) {
            why = fmt::format("vertex {} of a triangle does not exist (the mesh has {} vertices)",
                              i, mesh.vertices.size());
            return nullptr;
        }
    // Refilling can move or overwrite this storage, so no earlier shape may still be reading it.
    baked_vertices_.clear();
    baked_vertices_.reserve(mesh.vertices.size() * 3);
    for (const Vec3& v : mesh.vertices) {
        const Vec3 s = v * scale;
        // Tested after scaling, so a finite vertex that overflows when scaled is caught too.
        if (!finite(s)) {
            why = "a mesh vertex is not a finite number";
            return nullptr;
        }
        baked_vertices_.insert(baked_vertices_.end(), {s.x, s.y, s.z});
    }
    baked_indices_ = mesh.triangles;
    static_assert(sizeof(btScalar) == sizeof(float), "the mesh hands Bullet float vertices");
    // Bullet keeps these pointers and copies nothing. Working from baked copies means that a later
    // edit of `mesh` cannot disturb a live shape. Six indices make 2 triangles; both strides are
    // 12 bytes.
    arrays_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(baked_indices_.size() / 3), baked_indices_.data(),
        static_cast<int>(3 * sizeof(int)), static_cast<int>(mesh.vertices.size()),
        reinterpret_cast<btScalar*>(baked_vertices_.data()), static_cast<int>(3 * sizeof(float)));
    return std::make_unique<btBvhTriangleMeshShape>(arrays_.get(), true);
}

} // namespace sky
