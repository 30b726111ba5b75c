// The generated aircraft: the player's plane, the spaceship and the asteroids it flies through.
// All of them are flat-shaded, low-poly, with the nose towards +Z and the origin at the middle
// of their size.

#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace sky {

namespace {

constexpr float aircraft_pi = 3.14159265358979f;

// Flat-shaded faces: each triangle gets its own three vertices and its own normal, turned away
// from the centre given with it.
class Faces {
public:
    explicit Faces(Mesh& m) : m_(m) {}

    void tri(Vec3 a, Vec3 b, Vec3 c, Vec3 centre) {
        Vec3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, n) < 1e-14f) return; // degenerate
        n = glm::normalize(n);
        if (glm::dot(n, (a + b + c) / 3.0f - centre) < 0) {
            std::swap(b, c);
            n = -n;
        }
        const auto base = static_cast<uint32_t>(m_.vertices.size());
        for (const Vec3& p : {a, b, c})
            m_.vertices.push_back({p, n, {p.x + p.y, p.z + p.y}});
        m_.indices.insert(m_.indices.end(), {base, base + 1, base + 2});
    }
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 centre) {
        tri(a, b, c, centre);
        tri(a, c, d, centre);
    }
    // Eight corners: 0:(-,-,-) 1:(+,-,-) 2:(+,+,-) 3:(-,+,-) 4:(-,-,+) 5:(+,-,+) 6:(+,+,+)
    // 7:(-,+,+), as in the box; corners may meet, for points and edges.
    void hexa(const Vec3 (&c)[8]) {
        Vec3 centre{0};
        for (const Vec3& p : c)
            centre += p / 8.0f;
        const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                                 {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
        for (const auto& f : faces)
            quad(c[f[0]], c[f[1]], c[f[2]], c[f[3]], centre);
    }
    // A round body along Z through `rings` (z, radius) in order of z, centred on (x, y), with
    // `sides` sides; both ends closed.
    void lathe(float x, float y, std::initializer_list<std::pair<float, float>> rings, int sides) {
        const std::vector<std::pair<float, float>> r(rings);
        const Vec3 centre{x, y, (r.front().first + r.back().first) / 2};
        auto at = [&](int i, const std::pair<float, float>& ring) {
            const float a =
                2 * aircraft_pi * static_cast<float>(i % sides) / static_cast<float>(sides);
            return Vec3{x + ring.second * std::cos(a), y + ring.second * std::sin(a), ring.first};
        };
        for (int i = 0; i < sides; ++i) {
            for (size_t k = 0; k + 1 < r.size(); ++k) {
                // Turned away from the axis at this ring's middle, so a long taper faces out.
                const Vec3 mid{x, y, (r[k].first + r[k + 1].first) / 2};
                quad(at(i, r[k]), at(i + 1, r[k]), at(i + 1, r[k + 1]), at(i, r[k + 1]), mid);
            }
            tri({x, y, r.front().first}, at(i, r.front()), at(i + 1, r.front()), centre);
            tri({x, y, r.back().first}, at(i, r.back()), at(i + 1, r.back()), centre);
        }
    }

private:
    Mesh& m_;
};

// A propeller plane: size = wingspan, height, length. A round fuselage tapering to the tail, a
// canopy, straight wings with a little dihedral, a tailplane, a fin, and a spinner with two
// blades at the nose.
void plane(Mesh& m, Vec3 s) {
    Faces f(m);
    const float w = s.x / 2, h = s.y / 2, l = s.z / 2;
    const float body = std::min(s.y * 0.2f, s.z * 0.07f); // fuselage radius
    const float y0 = -h + s.y * 0.35f;                    // fuselage axis
    // From the tail cone to the cockpit, the engine cowling, and the spinner at the nose.
    f.lathe(0, y0,
            {{-l * 0.95f, body * 0.35f},
             {l * 0.55f, body},
             {l * 0.85f, body * 0.75f},
             {l * 0.86f, body * 0.4f},
             {l, body * 0.05f}},
            8);
    // The canopy over the cockpit.
    const float cy = y0 + body * 0.8f;
    const Vec3 canopy[8] = {{-body * 0.55f, cy, -l * 0.05f},
                            {body * 0.55f, cy, -l * 0.05f},
                            {body * 0.2f, cy + body * 0.9f, l * 0.02f},
                            {-body * 0.2f, cy + body * 0.9f, l * 0.02f},
                            {-body * 0.6f, cy, l * 0.4f},
                            {body * 0.6f, cy, l * 0.4f},
                            {body * 0.3f, cy + body * 0.8f, l * 0.25f},
                            {-body * 0.3f, cy + body * 0.8f, l * 0.25f}};
    f.hexa(canopy);
    // Wings: two panels from the root to the tips, a little raised, with rounded-off tips.
    const float chord = s.z * 0.2f, thick = std::max(body * 0.25f, s.y * 0.03f);
    const float wz = l * 0.25f, wy = y0 - body * 0.4f, lift = s.x * 0.03f;
    for (const float side : {-1.0f, 1.0f}) {
        const float x0 = side * body * 0.8f, x1 = side * w;
        const Vec3 wing[8] = {{x0, wy, wz - chord / 2},
                              {x1, wy + lift, wz - chord * 0.3f},
                              {x1, wy + lift + thick * 0.6f, wz - chord * 0.3f},
                              {x0, wy + thick, wz - chord / 2},
                              {x0, wy, wz + chord / 2},
                              {x1, wy + lift, wz + chord * 0.15f},
                              {x1, wy + lift + thick * 0.6f, wz + chord * 0.15f},
                              {x0, wy + thick, wz + chord / 2}};
        f.hexa(wing);
        // The tailplane, a small swept copy at the tail.
        const float tx0 = side * body * 0.3f, tx1 = side * w * 0.38f, tz = -l * 0.82f;
        const float tc = chord * 0.55f, ty = y0;
        const Vec3 tail[8] = {{tx0, ty, tz - tc / 2},
                              {tx1, ty, tz - tc * 0.5f},
                              {tx1, ty + thick * 0.5f, tz - tc * 0.5f},
                              {tx0, ty + thick * 0.7f, tz - tc / 2},
                              {tx0, ty, tz + tc / 2},
                              {tx1, ty, tz - tc * 0.05f},
                              {tx1, ty + thick * 0.5f, tz - tc * 0.05f},
                              {tx0, ty + thick * 0.7f, tz + tc / 2}};
        f.hexa(tail);
    }
    // The fin, swept back, from the tail cone up to near the top of the size.
    const float fin_top = h, fz = -l * 0.75f, ft = thick * 0.4f;
    const Vec3 fin[8] = {{-ft, y0, fz - chord * 0.3f},      {ft, y0, fz - chord * 0.3f},
                         {ft, fin_top, fz - chord * 0.45f}, {-ft, fin_top, fz - chord * 0.45f},
                         {-ft, y0, fz + chord * 0.45f},     {ft, y0, fz + chord * 0.45f},
                         {ft, fin_top, fz - chord * 0.2f},  {-ft, fin_top, fz - chord * 0.2f}};
    f.hexa(fin);
    // Two propeller blades across the spinner, in an X.
    const float pr = std::min(h, w) * 0.9f, pz = l * 0.9f, pb = body * 0.12f;
    for (const float k : {1.0f, -1.0f}) {
        const Vec3 a{-pr * 0.7f, y0 - k * pr * 0.7f, pz}, b{pr * 0.7f, y0 + k * pr * 0.7f, pz};
        const Vec3 across = glm::normalize(Vec3{-(b - a).y, (b - a).x, 0}) * pb;
        const Vec3 blade[8] = {a - across + Vec3{0, 0, -pb}, a - across + Vec3{0, 0, pb},
                               b - across + Vec3{0, 0, pb},  b - across + Vec3{0, 0, -pb},
                               a + across + Vec3{0, 0, -pb}, a + across + Vec3{0, 0, pb},
                               b + across + Vec3{0, 0, pb},  b + across + Vec3{0, 0, -pb}};
        f.hexa(blade);
    }
}

// A fighter-like spaceship: size = width, height, length. A long hull sharpened to the nose, a
// canopy, swept delta wings with fins at their tips, and two engine pods with open nozzles at
// the back.
void spaceship(Mesh& m, Vec3 s) {
    Faces f(m);
    const float w = s.x / 2, h = s.y / 2, l = s.z / 2;
    const float hw = w * 0.22f, hh = h * 0.45f; // the hull's half width and half height
    // The hull: full section aft, narrowing to a blade at the nose.
    const Vec3 hull[8] = {{-hw, -hh, -l * 0.85f},       {hw, -hh, -l * 0.85f},
                          {hw, hh * 0.8f, -l * 0.85f},  {-hw, hh * 0.8f, -l * 0.85f},
                          {-hw * 0.08f, -hh * 0.3f, l}, {hw * 0.08f, -hh * 0.3f, l},
                          {hw * 0.05f, 0, l},           {-hw * 0.05f, 0, l}};
    f.hexa(hull);
    // The canopy, a raised wedge on the hull's back.
    const Vec3 canopy[8] = {
        {-hw * 0.6f, hh * 0.6f, -l * 0.1f},  {hw * 0.6f, hh * 0.6f, -l * 0.1f},
        {hw * 0.4f, hh * 1.6f, -l * 0.05f},  {-hw * 0.4f, hh * 1.6f, -l * 0.05f},
        {-hw * 0.3f, hh * 0.35f, l * 0.45f}, {hw * 0.3f, hh * 0.35f, l * 0.45f},
        {hw * 0.1f, hh * 0.6f, l * 0.4f},    {-hw * 0.1f, hh * 0.6f, l * 0.4f}};
    f.hexa(canopy);
    const float wt = std::max(h * 0.06f, 0.02f); // wing thickness
    for (const float side : {-1.0f, 1.0f}) {
        // A swept delta wing from the hull to the tip.
        const float x0 = side * hw * 0.9f, x1 = side * w * 0.92f;
        const Vec3 wing[8] = {
            {x0, -hh * 0.3f, -l * 0.8f},       {x1, -hh * 0.1f, -l * 0.75f},
            {x1, -hh * 0.1f + wt, -l * 0.75f}, {x0, -hh * 0.3f + 2 * wt, -l * 0.8f},
            {x0, -hh * 0.3f, l * 0.35f},       {x1, -hh * 0.1f, -l * 0.45f},
            {x1, -hh * 0.1f + wt, -l * 0.45f}, {x0, -hh * 0.3f + 2 * wt, l * 0.35f}};
        f.hexa(wing);
        // A fin standing on the wing tip.
        const float fx = side * w * 0.9f, ft = wt * 0.8f;
        const Vec3 fin[8] = {{fx - ft, -hh * 0.1f, -l * 0.78f}, {fx + ft, -hh * 0.1f, -l * 0.78f},
                             {fx + ft, h, -l * 0.9f},           {fx - ft, h, -l * 0.9f},
                             {fx - ft, -hh * 0.1f, -l * 0.45f}, {fx + ft, -hh * 0.1f, -l * 0.45f},
                             {fx + ft, h, -l * 0.72f},          {fx - ft, h, -l * 0.72f}};
        f.hexa(fin);
        // An engine pod beside the hull, its nozzle flaring at the back.
        const float px = side * (hw + h * 0.3f), pr = h * 0.3f, py = -hh * 0.15f;
        f.lathe(px, py, {{-l, pr * 1.15f}, {-l * 0.9f, pr}, {l * 0.15f, pr * 0.55f}}, 10);
    }
}

// A lumpy rock: size = diameters; params.x picks the shape (any number; the same number gives
// the same rock), params.y = how lumpy, as a fraction of the radius (0.25).
void asteroid(Mesh& m, Vec3 s, Vec4 p) {
    Faces f(m);
    const Vec3 r = s * 0.5f;
    const float lumps = p.y > 0 ? std::min(p.y, 0.6f) : 0.25f;
    const auto seed = static_cast<uint32_t>(static_cast<int64_t>(std::floor(p.x)) & 0xffff);
    // A smooth hash of the direction: a few sines with phases from the seed.
    auto bump = [&](Vec3 d) {
        float sum = 0, amp = 1;
        uint32_t k = seed * 2654435761u + 12345u;
        for (int o = 0; o < 3; ++o) {
            k = k * 1664525u + 1013904223u;
            const float ph =
                static_cast<float>(k >> 8) / static_cast<float>(1u << 24) * 2 * aircraft_pi;
            const float fq = 1.7f + 1.3f * static_cast<float>(o);
            sum += amp * std::sin(fq * d.x + ph) * std::cos(fq * d.y - ph * 0.5f) *
                   std::sin(fq * d.z + ph * 1.7f);
            amp *= 0.55f;
        }
        return 1 + lumps * sum;
    };
    const int rings = 7, seg = 11;
    auto at = [&](int j, int i) {
        // The poles exactly, so the triangles meeting there close up.
        if (j == 0 || j == rings) {
            const Vec3 d{0, j == 0 ? 1.0f : -1.0f, 0};
            return d * r * bump(d);
        }
        const float phi = aircraft_pi * static_cast<float>(j) / rings;
        const float th = 2 * aircraft_pi * static_cast<float>(i % seg) / seg;
        const Vec3 d{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
        return d * r * bump(d);
    };
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < seg; ++i) {
            const Vec3 a = at(j, i), b = at(j, i + 1), c = at(j + 1, i + 1), d = at(j + 1, i);
            if (j > 0) f.tri(a, b, c, {0, 0, 0});
            if (j < rings - 1) f.tri(a, c, d, {0, 0, 0});
        }
}

} // namespace

const std::vector<std::string>& aircraft_mesh_kinds() {
    static const std::vector<std::string> k = {"plane", "spaceship", "asteroid"};
    return k;
}

bool aircraft_mesh(const MeshSpec& shape, Mesh& out) {
    if (shape.kind == "plane")
        plane(out, shape.size);
    else if (shape.kind == "spaceship")
        spaceship(out, shape.size);
    else if (shape.kind == "asteroid")
        asteroid(out, shape.size, shape.params);
    else
        return false;
    return true;
}

} // namespace sky
