#include "platform/render/mesh_car.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace sky::car_mesh {

namespace {

// One cross-section of a body part, in the body's own units: z from -1 (tail) to 1 (nose), y from
// 0 (bottom) to 1 (roof), x in half-widths. A section is a trapezoid: `w0` wide at its bottom
// `y0`, `w1` at its top `y1`.
struct Station {
    float z, y0, y1, w0, w1;
};
using Loft = std::vector<Station>;

// A flat-shaded solid through its sections, each face turned away from the solid's centre (every
// loft here is convex, so that is outwards).
class Skin {
public:
    Skin(Mesh& m, Vec3 size) : m_(m), half_(size.x / 2, size.y, size.z / 2) {}

    void loft(const Loft& st) {
        if (st.size() < 2) return;
        std::vector<std::array<Vec3, 4>> rings; // bottom left, bottom right, top right, top left
        Vec3 centre{0};
        for (const Station& s : st) {
            rings.push_back({at(-s.w0, s.y0, s.z), at(s.w0, s.y0, s.z), at(s.w1, s.y1, s.z),
                             at(-s.w1, s.y1, s.z)});
            for (const Vec3& p : rings.back())
                centre += p;
        }
        centre /= static_cast<float>(rings.size() * 4);
        for (size_t i = 0; i + 1 < rings.size(); ++i) {
            const auto &a = rings[i], &b = rings[i + 1];
            for (int k = 0; k < 4; ++k) {
                const int j = (k + 1) % 4;
                quad(a[k], a[j], b[j], b[k], centre);
            }
        }
        quad(rings.front()[0], rings.front()[1], rings.front()[2], rings.front()[3], centre);
        quad(rings.back()[0], rings.back()[1], rings.back()[2], rings.back()[3], centre);
    }
    // An upright box from (x0, y0, z0) to (x1, y1, z1), in body units.
    void box(float x0, float y0, float z0, float x1, float y1, float z1) {
        const float xm = (x0 + x1) / 2, hw = (x1 - x0) / 2;
        // A box is a two-section loft centred on its own x.
        Loft l = {{z0, y0, y1, hw, hw}, {z1, y0, y1, hw, hw}};
        shift_ = xm;
        loft(l);
        shift_ = 0;
    }
    // The same box on both sides of the body.
    void pair(float x0, float y0, float z0, float x1, float y1, float z1) {
        box(x0, y0, z0, x1, y1, z1);
        box(-x1, y0, z0, -x0, y1, z1);
    }

private:
    Vec3 at(float x, float y, float z) const {
        return {(x + shift_) * half_.x, y * half_.y, z * half_.z};
    }
    uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        m_.vertices.push_back({p, n, uv});
        return static_cast<uint32_t>(m_.vertices.size() - 1);
    }
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 centre) {
        Vec3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, n) < 1e-12f) n = glm::cross(c - a, d - a);
        if (glm::dot(n, n) < 1e-12f) return; // a face squeezed to a line
        n = glm::normalize(n);
        if (glm::dot(n, (a + b + c + d) * 0.25f - centre) < 0) n = -n;
        const uint32_t ia = vertex(a, n, {0, 0}), ib = vertex(b, n, {1, 0}),
                       ic = vertex(c, n, {1, 1}), id = vertex(d, n, {0, 1});
        tri(ia, ib, ic, n);
        tri(ia, ic, id, n);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
        const Vec3 g = glm::cross(m_.vertices[b].position - m_.vertices[a].position,
                                  m_.vertices[c].position - m_.vertices[a].position);
        if (glm::dot(g, g) < 1e-14f) return;
        if (glm::dot(g, outward) < 0) std::swap(b, c);
        m_.indices.insert(m_.indices.end(), {a, b, c});
    }

    Mesh& m_;
    Vec3 half_;
    float shift_ = 0;
};

// Where a body's lamps sit: on the face at its nose (z = 1) or tail (z = -1), from y0 to y1, x from
// x0 to x1 (half widths) on each side.
struct Lamps {
    float z, y0, y1, x0, x1;
};

struct Body {
    std::vector<Loft> paint;
    std::vector<Loft> glass;
    Lamps head, tail;
    float nose_bumper, tail_bumper; ///< top of the dark bumpers, in heights
};

// The greenhouse of a body and the painted roof just over its top: the glass shows as the
// windscreen, the rear window and the side windows.
void greenhouse(Body& b, const Loft& glass) {
    b.glass.push_back(glass);
    // The roof: the flat top of the glass between its two sloping ends, a little proud of it.
    float zb = 1, zf = -1, top = 0, w = 0;
    for (const Station& s : glass)
        top = std::max(top, s.y1);
    for (const Station& s : glass)
        if (s.y1 >= top - 1e-4f) {
            zb = std::min(zb, s.z);
            zf = std::max(zf, s.z);
            w = std::max(w, s.w1);
        }
    b.paint.push_back({{zb - 0.01f, top - 0.005f, top + 0.035f, w + 0.02f, w + 0.01f},
                       {zf + 0.01f, top - 0.005f, top + 0.035f, w + 0.02f, w + 0.01f}});
}

Body body_of(int shape) {
    Body b;
    switch (shape) {
    case classic:
        // A long slab with a lowered, narrower nose, and a raked cabin.
        b.paint = {{{-1, 0.18f, 0.58f, 1, 1}, {1, 0.18f, 0.42f, 0.92f, 0.9f}},
                   {{-0.62f, 0.58f, 0.59f, 0.86f, 0.86f},
                    {-0.48f, 0.58f, 1, 0.86f, 0.7f},
                    {-0.02f, 0.58f, 1, 0.86f, 0.7f},
                    {0.22f, 0.58f, 0.59f, 0.86f, 0.86f}}};
        // Its windows sit just proud of the painted cabin.
        b.glass = {{{-0.6f, 0.6f, 0.61f, 0.875f, 0.875f},
                    {-0.47f, 0.6f, 0.96f, 0.875f, 0.72f},
                    {-0.03f, 0.6f, 0.96f, 0.875f, 0.72f},
                    {0.2f, 0.6f, 0.61f, 0.875f, 0.875f}}};
        b.head = {1, 0.3f, 0.38f, 0.55f, 0.85f};
        b.tail = {-1, 0.44f, 0.52f, 0.6f, 0.92f};
        b.nose_bumper = 0.28f;
        b.tail_bumper = 0.3f;
        break;
    case hatchback:
        // Short and tall, the hatch nearly upright.
        b.paint = {{{-1, 0.2f, 0.6f, 0.95f, 0.93f},
                    {-0.9f, 0.16f, 0.62f, 1, 0.97f},
                    {0.55f, 0.16f, 0.6f, 1, 0.96f},
                    {0.88f, 0.18f, 0.5f, 0.97f, 0.9f},
                    {1, 0.24f, 0.44f, 0.9f, 0.84f}}};
        greenhouse(b, {{-0.93f, 0.6f, 0.62f, 0.9f, 0.88f},
                       {-0.86f, 0.6f, 1.0f, 0.9f, 0.76f},
                       {0.1f, 0.6f, 1.0f, 0.9f, 0.76f},
                       {0.5f, 0.58f, 0.6f, 0.92f, 0.9f}});
        b.head = {1, 0.33f, 0.42f, 0.5f, 0.82f};
        b.tail = {-1, 0.42f, 0.56f, 0.62f, 0.9f};
        b.nose_bumper = 0.3f;
        b.tail_bumper = 0.32f;
        break;
    case coupe:
        // A long bonnet and a fastback that runs down to a short tail.
        b.paint = {{{-1, 0.22f, 0.5f, 0.94f, 0.88f},
                    {-0.85f, 0.16f, 0.56f, 1, 0.95f},
                    {0.5f, 0.16f, 0.52f, 1, 0.95f},
                    {0.9f, 0.18f, 0.4f, 0.95f, 0.88f},
                    {1, 0.22f, 0.33f, 0.88f, 0.8f}}};
        greenhouse(b, {{-0.82f, 0.54f, 0.56f, 0.9f, 0.86f},
                       {-0.3f, 0.54f, 0.96f, 0.9f, 0.7f},
                       {0.05f, 0.52f, 0.96f, 0.9f, 0.7f},
                       {0.45f, 0.51f, 0.53f, 0.92f, 0.9f}});
        b.head = {1, 0.26f, 0.33f, 0.5f, 0.84f};
        b.tail = {-1, 0.38f, 0.46f, 0.55f, 0.9f};
        b.nose_bumper = 0.25f;
        b.tail_bumper = 0.3f;
        break;
    case muscle:
        // Square and wide, a long flat bonnet with a scoop, and a lip on the boot.
        b.paint = {{{-1, 0.2f, 0.58f, 0.98f, 0.96f},
                    {-0.9f, 0.15f, 0.62f, 1, 0.98f},
                    {0.86f, 0.15f, 0.6f, 1, 0.98f},
                    {1, 0.2f, 0.56f, 0.98f, 0.95f}},
                   {{0.35f, 0.58f, 0.7f, 0.3f, 0.24f}, {0.75f, 0.58f, 0.61f, 0.3f, 0.28f}},
                   {{-0.99f, 0.58f, 0.68f, 0.95f, 0.95f}, {-0.92f, 0.58f, 0.66f, 0.95f, 0.95f}}};
        greenhouse(b, {{-0.66f, 0.6f, 0.63f, 0.9f, 0.86f},
                       {-0.4f, 0.6f, 0.94f, 0.9f, 0.78f},
                       {0.1f, 0.6f, 0.94f, 0.9f, 0.78f},
                       {0.38f, 0.59f, 0.62f, 0.92f, 0.9f}});
        b.head = {1, 0.36f, 0.48f, 0.45f, 0.85f};
        b.tail = {-1, 0.4f, 0.52f, 0.3f, 0.9f};
        b.nose_bumper = 0.3f;
        b.tail_bumper = 0.32f;
        break;
    case pickup:
        // A tall cab over the front half, an open bed behind it with rails and a tailgate.
        b.paint = {{{-1, 0.22f, 0.52f, 0.98f, 0.97f},
                    {0.74f, 0.2f, 0.54f, 1, 0.97f},
                    {0.92f, 0.22f, 0.5f, 0.98f, 0.94f},
                    {1, 0.27f, 0.46f, 0.95f, 0.9f}},
                   {{-1, 0.52f, 0.74f, 0.98f, 0.98f}, {-0.95f, 0.52f, 0.74f, 0.98f, 0.98f}},
                   {{-0.2f, 0.52f, 0.64f, 0.97f, 0.95f}, {0.62f, 0.52f, 0.58f, 0.97f, 0.95f}}};
        greenhouse(b, {{-0.19f, 0.62f, 0.64f, 0.92f, 0.9f},
                       {-0.17f, 0.62f, 1.0f, 0.92f, 0.82f},
                       {0.22f, 0.6f, 1.0f, 0.92f, 0.82f},
                       {0.55f, 0.57f, 0.6f, 0.94f, 0.92f}});
        b.head = {1, 0.32f, 0.42f, 0.45f, 0.85f};
        b.tail = {-1, 0.4f, 0.66f, 0.82f, 0.97f};
        b.nose_bumper = 0.32f;
        b.tail_bumper = 0.34f;
        break;
    case wedge:
        // Low and sharp: the nose a blade, the cabin far forward under a canopy.
        b.paint = {{{-1, 0.24f, 0.56f, 0.95f, 0.9f},
                    {-0.8f, 0.14f, 0.6f, 1, 0.95f},
                    {-0.1f, 0.14f, 0.52f, 1, 0.95f},
                    {0.6f, 0.14f, 0.4f, 0.98f, 0.9f},
                    {1, 0.15f, 0.24f, 0.9f, 0.8f}}};
        greenhouse(b, {{-0.52f, 0.56f, 0.59f, 0.76f, 0.72f},
                       {-0.3f, 0.55f, 0.92f, 0.76f, 0.56f},
                       {0.0f, 0.5f, 0.92f, 0.8f, 0.56f},
                       {0.38f, 0.38f, 0.4f, 0.86f, 0.82f}});
        b.head = {1, 0.17f, 0.23f, 0.45f, 0.82f};
        b.tail = {-1, 0.42f, 0.5f, 0.2f, 0.92f};
        b.nose_bumper = 0.17f;
        b.tail_bumper = 0.3f;
        break;
    case hyper:
        // Lower still, wide hips over the rear wheels and a tall wing on two struts.
        b.paint = {{{-1, 0.26f, 0.5f, 0.98f, 0.9f},
                    {-0.85f, 0.14f, 0.56f, 1, 0.97f},
                    {0.0f, 0.14f, 0.5f, 1, 0.95f},
                    {0.65f, 0.14f, 0.38f, 0.95f, 0.85f},
                    {1, 0.14f, 0.22f, 0.85f, 0.7f}},
                   // The wing: a plate with end plates.
                   {{-1.02f, 0.96f, 1.02f, 1.0f, 1.0f}, {-0.8f, 0.96f, 1.02f, 1.0f, 1.0f}}};
        greenhouse(b, {{-0.48f, 0.5f, 0.53f, 0.72f, 0.68f},
                       {-0.26f, 0.5f, 0.88f, 0.72f, 0.5f},
                       {0.04f, 0.46f, 0.88f, 0.74f, 0.5f},
                       {0.42f, 0.33f, 0.35f, 0.82f, 0.78f}});
        b.head = {1, 0.155f, 0.21f, 0.4f, 0.7f};
        b.tail = {-1, 0.36f, 0.44f, 0.15f, 0.95f};
        b.nose_bumper = 0.16f;
        b.tail_bumper = 0.3f;
        break;
    default:
        break;
    }
    return b;
}

} // namespace

bool build(Mesh& mesh, Vec3 size, int shape, int part) {
    if (shape < 0 || shape >= shape_count || part < 0 || part >= part_count) return false;
    const Body b = body_of(shape);
    Skin s(mesh, size);
    switch (part) {
    case paint:
        for (const Loft& l : b.paint)
            s.loft(l);
        if (shape == classic) {
            // The small wing on two struts.
            s.pair(0.5f, 0.58f, -0.95f, 0.7f, 0.72f, -0.88f);
            s.box(-0.95f, 0.72f, -1, 0.95f, 0.78f, -0.82f);
        }
        if (shape == pickup) // the bed's side rails
            s.pair(0.84f, 0.52f, -0.97f, 0.98f, 0.72f, -0.2f);
        break;
    case glass:
        for (const Loft& l : b.glass)
            s.loft(l);
        break;
    case headlights:
    case taillights: {
        // Set into the nose or tail face and standing a little proud of it.
        const Lamps& l = part == headlights ? b.head : b.tail;
        const float out = part == headlights ? 1.0f : -1.0f;
        const float z0 = l.z - 0.02f * out, z1 = l.z + 0.012f * out;
        s.pair(l.x0, l.y0, std::min(z0, z1), l.x1, l.y1, std::max(z0, z1));
        break;
    }
    case trim:
        // Bumpers across nose and tail, and the sills between the wheels.
        s.box(-0.96f, 0.12f, 0.93f, 0.96f, b.nose_bumper, 1.015f);
        s.box(-0.96f, 0.12f, -1.015f, 0.96f, b.tail_bumper, -0.93f);
        s.pair(0.94f, 0.1f, -0.5f, 1.02f, 0.2f, 0.5f);
        if (shape == hyper) { // the wing's struts and a splitter under the nose
            s.pair(0.4f, 0.45f, -0.94f, 0.5f, 0.97f, -0.86f);
            s.box(-0.9f, 0.08f, 0.85f, 0.9f, 0.12f, 1.025f);
        }
        if (shape == muscle) // the scoop's mouth
            s.box(-0.22f, 0.6f, 0.74f, 0.22f, 0.68f, 0.76f);
        break;
    default:
        break;
    }
    return true;
}

} // namespace sky::car_mesh
