#pragma once
// The collider shapes: box, sphere, convex hull and static triangle mesh. Sizes are in the
// object's own units; the object's world scale applies when the collider joins the world.

#include "platform/physics/collider.h"

#include <vector>

class btTriangleIndexVertexArray;

namespace sky {

class BoxCollider final : public Collider {
    SKY_COMPONENT(BoxCollider)
public:
    Vec3 size{1, 1, 1}; ///< full edge lengths
    static void declare(TypeBuilder<BoxCollider>& t);

protected:
    std::unique_ptr<btCollisionShape> make_shape(const Vec3& scale, std::string& why) override;
};

class SphereCollider final : public Collider {
    SKY_COMPONENT(SphereCollider)
public:
    float radius = 0.5f; ///< scaled by the largest of the object's scale axes
    static void declare(TypeBuilder<SphereCollider>& t);

protected:
    std::unique_ptr<btCollisionShape> make_shape(const Vec3& scale, std::string& why) override;
};

/// The convex hull of a cloud of points (at least four, not all in one plane).
class ConvexCollider final : public Collider {
    SKY_COMPONENT(ConvexCollider)
public:
    std::vector<Vec3> points;
    static void declare(TypeBuilder<ConvexCollider>& t);

protected:
    std::unique_ptr<btCollisionShape> make_shape(const Vec3& scale, std::string& why) override;
};

/// Triangles given by vertex positions and three vertex indices each, counter-clockwise seen
/// from the side that faces out. Scene files hold it as {"vertices": [[x,y,z], ...],
/// "triangles": [i, j, k, ...]}; the loader refuses indices out of range.
struct MeshData {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
};

/// A static triangle mesh: track surfaces and scenery. It never joins a body. As a trigger it
/// reports only bodies that cross its surface, since a mesh has no inside.
class MeshCollider final : public Collider {
    SKY_COMPONENT(MeshCollider)
public:
    MeshData mesh;
    MeshCollider();
    ~MeshCollider() override;
    static void declare(TypeBuilder<MeshCollider>& t);

protected:
    std::unique_ptr<btCollisionShape> make_shape(const Vec3& scale, std::string& why) override;
    bool static_only() const override { return true; }

private:
    // Bullet reads the triangles from these while the shape lives.
    std::vector<float> baked_vertices_;
    std::vector<int> baked_indices_;
    std::unique_ptr<btTriangleIndexVertexArray> arrays_;
};

} // namespace sky
