/*
 * Turns a kind, a size and four numbers into a triangle mesh, and lets equal descriptions share
 * one result. generate_mesh checks the request, picks a branch by kind and has a Builder append
 * vertices and indices; car bodies and aircraft are written into the same Builder's mesh by their
 * own functions. The bounds are computed last, once every vertex is there. shared_mesh sits on top
 * and keeps weak pointers keyed by the full description, so a mesh lives only as long as somebody
 * holds it.
 */
#include "platform/render/mesh.h"

#include "platform/render/mesh_car.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace sky {

namespace {

constexpr float pi = 3.14159265358979f;

// Collects one mesh. Faces that should meet in a hard edge add their own vertices, since a vertex
// carries a single normal; smooth surfaces repeat or share the same normal instead. The helpers
// give tri an outward direction, so they need not list corners in winding order.
class Builder {
public:
    Mesh mesh;

    uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        mesh.vertices.push_back({p, n, uv});
        return static_cast<uint32_t>(mesh.vertices.size() - 1);
    }
    // A triangle, turned so that it winds counter-clockwise about `outward`.
    void tri(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
        // Positions are read back from the mesh, so all three vertices must have been added before
        // this call.
        const Vec3 pa = mesh.vertices[a].position, pb = mesh.vertices[b].position,
                   pc = mesh.vertices[c].position;
        const Vec3 g = glm::cross(pb - pa, pc - pa);
        // g is twice the triangle's area in length, so this drops areas below about 5e-8. Shapes
        // with coinciding corners, such as the wedge and the cone tip, rely on it. The vertices of
        // a dropped triangle stay in the mesh.
        if (glm::dot(g, g) < 1e-14f) return; // degenerate
        if (glm::dot(g, outward) < 0) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    // A flat quad a-b-c-d (in order around it) facing away from `centre`.
    void flat_quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 centre, Vec2 uv_size = {1, 1}) {
        Vec3 n = glm::cross(b - a, c - a);
        // When a, b and c lie on one line the other half may still have an area, as on one side of
        // the wedge, where b and c coincide. If both halves are flat the face is left out
        // entirely.
        if (glm::dot(n, n) < 1e-14f) n = glm::cross(c - a, d - a);
        if (glm::dot(n, n) < 1e-14f) return;
        n = glm::normalize(n);
        if (glm::dot(n, (a + b + c + d) * 0.25f - centre) < 0) n = -n;
        const uint32_t ia = vertex(a, n, {0, 0}), ib = vertex(b, n, {uv_size.x, 0}),
                       ic = vertex(c, n, {uv_size.x, uv_size.y}), id = vertex(d, n, {0, uv_size.y});
        tri(ia, ib, ic, n);
        tri(ia, ic, id, n);
    }
    // Eight corners in box order: bottom (y-) z- x-, x+ ... (see hexa), flat-shaded.
    void hexa(const Vec3 c[8]) {
        // The mean of the corners serves as an inside point that tells flat_quad which way is out.
        // It also works for the wedge with its doubled corners: the mean lies at y = -h.y / 2,
        // under the slope, which is at y = 0 there.
        Vec3 centre{0};
        for (int i = 0; i < 8; ++i)
            centre += c[i];
        centre /= 8.0f;
        // 0:(-,-,-) 1:(+,-,-) 2:(+,+,-) 3:(-,+,-) 4:(-,-,+) 5:(+,-,+) 6:(+,+,+) 7:(-,+,+)
        const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                                 {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
        for (auto& f : faces) {
            const Vec3 a = c[f[0]], b = c[f[1]], cc = c[f[2]], d = c[f[3]];
            // Texture coordinates are edge lengths, so a texture repeats once per metre before
            // tiling: the front of a box 2 wide and 1 high runs from (0, 0) to (2, 1).
            flat_quad(a, b, cc, d, centre, {glm::length(b - a), glm::length(d - a)});
        }
    }
    void box(Vec3 lo, Vec3 hi) {
        const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                           {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                           {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        hexa(c);
    }
    // A closed ring of `sides` around `axis` (0 x, 1 y, 2 z), radii r0 at -h/2 and r1 at +h/2.
    void revolve(int axis, Vec3 radii, float h, int sides, float top_scale, bool caps) {
        auto at = [&](float ang, float along, float scale) {
            const float s = std::sin(ang), c = std::cos(ang);
            Vec3 p;
            if (axis == 1)
                p = {c * radii.x * scale, along, s * radii.z * scale};
            else if (axis == 0)
                p = {along, c * radii.y * scale, s * radii.z * scale};
            else
                p = {c * radii.x * scale, s * radii.y * scale, along};
            return p;
        };
        Vec3 ax{0};
        ax[axis] = 1;
        const float slope =
            (1 - top_scale) * std::max({radii.x, radii.y, radii.z}) / std::max(h, 1e-4f);
        // Each side adds its own vertices, so the last one can end at u = 1 where the first starts
        // at u = 0. Sharing them would squeeze the whole texture backwards into one side.
        for (int i = 0; i < sides; ++i) {
            const float a0 = 2 * pi * i / sides, a1 = 2 * pi * (i + 1) / sides;
            const Vec3 b0 = at(a0, -h / 2, 1), b1 = at(a1, -h / 2, 1),
                       t0 = at(a0, h / 2, top_scale), t1 = at(a1, h / 2, top_scale);
            // Depends only on the angle, so neighbouring sides get matching normals on their
            // common edge and the wall shades as round.
            auto side_n = [&](float a) {
                Vec3 r = at(a, 0, 1);
                r[axis] = 0;
                return glm::normalize(glm::normalize(r) + ax * slope);
            };
            const Vec3 n0 = side_n(a0), n1 = side_n(a1);
            const float u0 = static_cast<float>(i) / sides, u1 = static_cast<float>(i + 1) / sides;
            const uint32_t ib0 = vertex(b0, n0, {u0, 0}), ib1 = vertex(b1, n1, {u1, 0}),
                           it0 = vertex(t0, n0, {u0, 1}), it1 = vertex(t1, n1, {u1, 1});
            const Vec3 out = (n0 + n1) * 0.5f;
            tri(ib0, ib1, it1, out);
            // On a cone it0 and it1 are the same point and tri drops this one. A 16-sided cone
            // thus has 32 triangles with its base, a 16-sided cylinder 64.
            tri(ib0, it1, it0, out);
            // Caps get vertices of their own with the axis as normal, which keeps the rim sharp
            // against the smooth wall.
            if (caps) {
                const Vec3 cb = ax * (-h / 2), ct = ax * (h / 2);
                const uint32_t c0 = vertex(cb, -ax, {0.5f, 0.5f}),
                               c1 =
                                   vertex(b0, -ax,
                                          {0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)}),
                               c2 =
                                   vertex(b1, -ax,
                                          {0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1)});
                tri(c0, c1, c2, -ax);
                // A top scaled to zero is a point and has no cap.
                if (top_scale > 0) {
                    const uint32_t d0 = vertex(ct, ax, {0.5f, 0.5f}),
                                   d1 = vertex(
                                       t0, ax,
                                       {0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)}),
                                   d2 = vertex(
                                       t1, ax,
                                       {0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1)});
                    tri(d0, d1, d2, ax);
                }
            }
        }
    }
    void sphere(Vec3 radii, int seg) {
        const int rings = std::max(4, seg / 2);
        std::vector<uint32_t> idx;
        for (int j = 0; j <= rings; ++j) {
            const float phi = pi * j / rings; // 0 at the top
            // Runs to seg inclusive: the extra column repeats the first position with u = 1,
            // closing the texture seam. With 16 segments and 8 rings that is 17 x 9 = 153
            // vertices.
            for (int i = 0; i <= seg; ++i) {
                const float th = 2 * pi * i / seg;
                const Vec3 n{std::sin(phi) * std::cos(th), std::cos(phi),
                             std::sin(phi) * std::sin(th)};
                const Vec3 p = n * radii;
                // Dividing by the radii keeps the normal square to a stretched sphere, where n
                // itself would lean. For radii (2, 1, 2) and n = (0.71, 0.71, 0) it gives about
                // (0.45, 0.89, 0). The lower limit keeps the division finite.
                const Vec3 nn = glm::normalize(n / glm::max(radii, Vec3(1e-4f)));
                idx.push_back(
                    vertex(p, nn, {static_cast<float>(i) / seg, static_cast<float>(j) / rings}));
            }
        }
        for (int j = 0; j < rings; ++j)
            for (int i = 0; i < seg; ++i) {
                // idx is row by row with seg + 1 entries a row. In the top row a and b are the
                // same point, so the first triangle of each cell is dropped there.
                const uint32_t a = idx[j * (seg + 1) + i], b = idx[j * (seg + 1) + i + 1],
                               c = idx[(j + 1) * (seg + 1) + i + 1],
                               d = idx[(j + 1) * (seg + 1) + i];
                const Vec3 out = mesh.vertices[a].normal + mesh.vertices[c].normal;
                tri(a, b, c, out);
                tri(a, c, d, out);
            }
    }

    // A track piece swept along samples of (position, forward, surface normal, distance).
    struct Frame {
        Vec3 p, t, n;
        float s;
    };
    // Needs at least two samples: the strips join neighbouring ones and the end caps read the
    // first and last. A sample's p is the middle of the top surface, and the thickness goes down
    // from it against n.
    void sweep(const std::vector<Frame>& f, float width, float thick) {
        struct Corners {
            Vec3 tl, tr, bl, br, r, n;
        };
        std::vector<Corners> cs;
        for (const Frame& x : f) {
            // Up cross forward gives the right-hand side, +X for a level piece heading +Z.
            // Swapping the operands would exchange left and right, and with them the u direction.
            const Vec3 r = glm::normalize(glm::cross(x.n, x.t));
            cs.push_back({x.p - r * (width / 2), x.p + r * (width / 2),
                          x.p - r * (width / 2) - x.n * thick, x.p + r * (width / 2) - x.n * thick,
                          r, x.n});
        }
        // uv: u across the top (0 left, 1 right), v = metres along / width so textures keep their
        // aspect; the material's tiling scales it.
        auto strip = [&](auto a_of, auto b_of, auto n_of, float ua, float ub) {
            for (size_t i = 0; i + 1 < cs.size(); ++i) {
                const Vec3 n0 = n_of(cs[i]), n1 = n_of(cs[i + 1]);
                // A road 10 wide and 40 long runs from v = 0 to v = 4. The distance comes from the
                // caller's s, not from the positions.
                const float v0 = f[i].s / width, v1 = f[i + 1].s / width;
                const uint32_t a0 = vertex(a_of(cs[i]), n0, {ua, v0}),
                               b0 = vertex(b_of(cs[i]), n0, {ub, v0}),
                               a1 = vertex(a_of(cs[i + 1]), n1, {ua, v1}),
                               b1 = vertex(b_of(cs[i + 1]), n1, {ub, v1});
                const Vec3 out = n0 + n1;
                tri(a0, b0, b1, out);
                tri(a0, b1, a1, out);
            }
        };
        // Top, bottom, left and right are separate strips, so the edges between them stay sharp
        // while each strip shades smoothly along the track.
        strip([](const Corners& c) { return c.tl; }, [](const Corners& c) { return c.tr; },
              [](const Corners& c) { return c.n; }, 0, 1);
        strip([](const Corners& c) { return c.bl; }, [](const Corners& c) { return c.br; },
              [](const Corners& c) { return -c.n; }, 0, 1);
        strip([](const Corners& c) { return c.tl; }, [](const Corners& c) { return c.bl; },
              [](const Corners& c) { return -c.r; }, 0, 0.1f);
        strip([](const Corners& c) { return c.tr; }, [](const Corners& c) { return c.br; },
              [](const Corners& c) { return c.r; }, 0, 0.1f);
        // Close the two open ends, facing against the heading at the start and along it at the
        // finish.
        for (int end = 0; end < 2; ++end) {
            const Corners& c = end ? cs.back() : cs.front();
            const Vec3 out = end ? f.back().t : -f.front().t;
            const uint32_t a = vertex(c.tl, out, {0, 0}), b = vertex(c.tr, out, {1, 0}),
                           cc = vertex(c.br, out, {1, 0.1f}), d = vertex(c.bl, out, {0, 0.1f});
            tri(a, b, cc, out);
            tri(a, cc, d, out);
        }
    }

    void finish() {
        if (mesh.vertices.empty()) return;
        // Starts from a real vertex, since starting from zero would stretch the bounds to the
        // origin for a mesh that lies away from it. An empty mesh keeps its zero bounds.
        mesh.bounds_min = mesh.bounds_max = mesh.vertices[0].position;
        for (auto& v : mesh.vertices) {
            mesh.bounds_min = glm::min(mesh.bounds_min, v.position);
            mesh.bounds_max = glm::max(mesh.bounds_max, v.position);
        }
    }
};

int count_or(float v, int fallback, int lo, int hi) {
    // Zero or a negative value means "not given" and takes the fallback. A small positive one does
    // not: 0.4 sides rounds to 0 and is then raised to lo.
    const int n = v > 0 ? static_cast<int>(std::lround(v)) : fallback;
    return std::clamp(n, lo, hi);
}

} // namespace

float curve_bank_share(float u) {
    auto ease = [](float x) {
        x = std::clamp(x / curve_bank_ramp, 0.0f, 1.0f);
        return x * x * (3 - 2 * x);
    };
    // The product is the entry ease times the exit ease. With a ramp of 0.3 they do not overlap: u
    // = 0.15 gives 0.5, 0.3 to 0.7 gives 1. A ramp above 0.5 would make them overlap and the full
    // bank would never be reached. Being 0 at both ends lets a banked curve join a flat road.
    return ease(u) * ease(1 - u);
}

const std::vector<std::string>& mesh_kinds() {
    static const std::vector<std::string> k = {"box",      "wedge", "cylinder", "cone",  "sphere",
                                               "quad",     "road",  "ramp",     "curve", "loop",
                                               "car_body", "wheel", "coin"};
    // This list decides which names generate_mesh accepts, so a new kind needs an entry here as
    // well as a branch there. It is joined once, on the first call.
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v = k;
        v.insert(v.end(), aircraft_mesh_kinds().begin(), aircraft_mesh_kinds().end());
        return v;
    }();
    return all;
}

Result<Mesh> generate_mesh(const MeshSpec& shape) {
    const Vec3 s = shape.size;
    const Vec4 p = shape.params;
    if (std::find(mesh_kinds().begin(), mesh_kinds().end(), shape.kind) == mesh_kinds().end()) {
        std::string known;
        for (auto& k : mesh_kinds())
            known += (known.empty() ? "" : ", ") + k;
        return Error{"unknown mesh kind '" + shape.kind + "' (known: " + known + ")"};
    }
    // Written as a negated "all above 0" so that NaN, which fails every comparison, is refused
    // too. The check covers all three axes even for a quad, which does not use y.
    if (!(s.x > 0 && s.y > 0 && s.z > 0) || !std::isfinite(s.x + s.y + s.z) || s.x > 1e5f ||
        s.y > 1e5f || s.z > 1e5f)
        return Error{"mesh '" + shape.kind +
                     "' needs a size above 0 on every axis (and below 100 km)"};
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(p[i]) || std::fabs(p[i]) > 1e5f)
            return Error{"mesh '" + shape.kind + "' has an unusable parameter"};

    Builder b;
    const std::string& k = shape.kind;
    const Vec3 h = s * 0.5f;
    if (k == "box") {
        b.box(-h, h);
    } else if (k == "wedge") {
        // A box whose upper front corners 2 and 3 are lowered onto 1 and 0. The front face
        // vanishes, the sides become triangles and the top becomes the slope.
        const Vec3 c[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, -h.z},
                           {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z},
                           {h.x, h.y, h.z},    {-h.x, h.y, h.z}};
        b.hexa(c);
    } else if (k == "cylinder" || k == "cone") {
        b.revolve(1, h, s.y, count_or(p.x, 16, 3, 128), k == "cone" ? 0.0f : 1.0f, true);
    } else if (k == "sphere") {
        b.sphere(h, count_or(p.x, 16, 4, 128));
    } else if (k == "quad") {
        // The made-up centre lies below the quad, so its normal turns up.
        b.flat_quad({-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}, {0, -1, 0});
    } else if (k == "road") {
        b.sweep(
            {{{0, 0, 0}, math::forward, math::up, 0}, {{0, 0, s.z}, math::forward, math::up, s.z}},
            s.x, s.y);
    } else if (k == "ramp") {
        // size.y is the rise here, so the thickness has to come from a parameter.
        const float thick = p.x > 0 ? p.x : 0.5f;
        const Vec3 end{0, s.y, s.z};
        const Vec3 t = glm::normalize(end);
        const Vec3 n = glm::normalize(glm::cross(t, math::right));
        // The distance is measured along the slope to keep the texture unstretched: rise 3 and
        // length 4 give 5.
        b.sweep({{{0, 0, 0}, t, n, 0}, {end, t, n, glm::length(end)}}, s.x, thick);
    } else if (k == "curve") {
        const float r = p.x > 0 ? p.x : 10.0f;
        const float turn = (p.y != 0 ? p.y : 90.0f) * pi / 180.0f;
        // At half the width the inner edge would shrink to the centre of the arc, and below it the
        // edge would fold past it.
        if (r <= s.x / 2) return Error{"curve radius must exceed half the width"};
        const int n = count_or(p.z, 16, 1, 256);
        const float bank_peak = std::clamp(p.w, -60.0f, 60.0f) * pi / 180.0f;
        std::vector<Builder::Frame> f;
        // Mirrors the sideways offset for left turns. Radius 10 ends at (10, 0, 10) for 90 degrees
        // and at (-10, 0, 10) for -90.
        const float sign = turn > 0 ? 1.0f : -1.0f;
        for (int i = 0; i <= n; ++i) {
            const float a = turn * i / n;
            Vec3 pos{sign * (r - r * std::cos(a)), 0, r * std::sin(std::fabs(a))};
            const Vec3 t{std::sin(a), 0, std::cos(a)};
            // Banked: the road rolls about its inner edge, which stays level; the centre rises.
            const float bank = bank_peak * curve_bank_share(static_cast<float>(i) / n);
            const Vec3 inward = glm::cross(math::up, t) * sign;
            const Vec3 up = math::up * std::cos(bank) + inward * std::sin(bank);
            // Lifts the centre by exactly what the roll takes off the inner edge, which therefore
            // stays at y = 0. Width 10 banked 30 degrees puts the centre at 2.5 and the outer edge
            // at 5.
            pos.y = s.x / 2 * std::sin(bank);
            f.push_back({pos, t, up, r * std::fabs(a)});
        }
        b.sweep(f, s.x, s.y);
    } else if (k == "loop") {
        const float r = p.x > 0 ? p.x : 8.0f;
        // The default leaves a gap between entry and exit: width 10 shifts by 12, so the lanes lie
        // 2 apart. A shift of 0 cannot be asked for, as it selects this default.
        const float shift = p.y != 0 ? p.y : 1.2f * s.x;
        const int n = count_or(p.z, 48, 8, 512);
        std::vector<Builder::Frame> f;
        for (int i = 0; i <= n; ++i) {
            const float a = 2 * pi * i / n;
            const float u = static_cast<float>(i) / n;
            // Up the inside of a circle centred r above the entry, drifting sideways. The
            // cross-section stays square to the circle's plane, so the loop enters and leaves
            // heading straight along +Z and meets a road piece edge to edge.
            const Vec3 pos{shift * u, r - r * std::cos(a), r * std::sin(a)};
            const Vec3 t{0, std::sin(a), std::cos(a)};
            // Points at the circle's centre, so the driving surface is on the inside; a quarter of
            // the way round the heading is straight up and this is -Z.
            const Vec3 nn{0, std::cos(a), -std::sin(a)};
            f.push_back({pos, t, nn, r * a});
        }
        b.sweep(f, s.x, s.y);
    } else if (k == "car_body") {
        // Inside this branch shape is the number of the body and hides the MeshSpec of the same
        // name.
        const int shape = count_or(p.x, 0, 0, 1 << 20), part = count_or(p.y, 0, 0, 1 << 20);
        if (!car_mesh::build(b.mesh, s, shape, part))
            return Error{"car_body has no shape " + std::to_string(shape) + " with a part " +
                         std::to_string(part)};
    } else if (k == "wheel") {
        b.revolve(0, h, s.x, count_or(p.x, 14, 3, 128), 1.0f, true);
    } else if (k == "coin") {
        b.revolve(2, h, s.z, 24, 1.0f, true);
    } else if (aircraft_mesh(shape, b.mesh)) {
        // made in mesh_aircraft.cpp
    }
    b.finish();
    // The explicit move matters: a member of a local is not moved from automatically on return, so
    // the vertex and index arrays would be copied.
    return std::move(b.mesh);
}

namespace {

using MeshKey = std::tuple<std::string, float, float, float, float, float, float, float>;

// Where the shared meshes are found by shape. It holds none of them: an entry lapses with the
// last holder of its mesh and is dropped on the next miss.
std::map<MeshKey, std::weak_ptr<const Mesh>>& mesh_index() {
    static std::map<MeshKey, std::weak_ptr<const Mesh>> index;
    return index;
}

void drop_lapsed() {
    // Walks the whole index, so it runs on a miss or a count and not on the hit path.
    std::erase_if(mesh_index(), [](const auto& e) { return e.second.expired(); });
}

} // namespace

Result<std::shared_ptr<const Mesh>> shared_mesh(const MeshSpec& shape) {
    // Compares the numbers as given, not what they lead to: a cylinder with params.x 0 and one
    // with 16 have equal triangles but separate entries.
    const MeshKey key{shape.kind,     shape.size.x,   shape.size.y,   shape.size.z,
                      shape.params.x, shape.params.y, shape.params.z, shape.params.w};
    auto& index = mesh_index();
    if (auto it = index.find(key); it != index.end())
        if (auto m = it->second.lock()) return m;
    auto m = generate_mesh(shape);
    // Failures are not remembered; the same bad shape is checked anew on every request.
    if (!m) return m.error();
    drop_lapsed();
    auto out = std::make_shared<const Mesh>(std::move(m).value());
    // Stored as a weak pointer, so out is the only owner until the caller takes it.
    index[key] = out;
    return out;
}

size_t shared_mesh_count() {
    // Lapsed entries must go first, or the size would include meshes that are already freed.
    drop_lapsed();
    return mesh_index().size();
}

} // namespace sky
