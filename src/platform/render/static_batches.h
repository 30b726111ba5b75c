#pragma once
// Static batching: the opaque meshes that stay where they are (a level's track pieces, pillars,
// barriers, scenery) are merged, per material and per block of the world, into one mesh in world
// space, so that a level of a thousand pieces costs the renderer a few dozen draws. A block is
// drawn when any of its members is in view, so culling still works, block by block.
//
// Nothing has to be marked: a renderer joins a batch once it has shown the same mesh, material
// and pose for `settle_frames` frames, and leaves it for good (drawn on its own from then on) the
// first time it is seen moved, changed, disabled or destroyed; its block is merged again without
// it before the frame is drawn. Renderers are only seen while they are in the view or in the
// shadow map, so a track's far end joins as it comes near.

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/renderer.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace sky {

class StaticBatches {
public:
    /// Frames a renderer must keep its mesh, material and pose before it is batched.
    static constexpr uint64_t settle_frames = 10;
    /// Edge of the blocks of the world that batches are cut into, in metres.
    static constexpr float block_size = 128;

    /// One merged mesh: the members' triangles in world space, drawn with the identity model.
    struct Batch {
        FrameView::Item item; ///< what is drawn: the merged mesh with the members' material
        bool casts = false;   ///< its members cast shadows
        std::vector<const MeshRenderer*> members; ///< keys of their records
        uint64_t drawn_frame = 0; ///< the frame it was last drawn in (the caller keeps this)
        uint64_t cast_frame = 0;  ///< the frame it was last drawn into the shadow map
    };

    /// Looks at what a frame draws (`v`'s opaque meshes and shadow casters; `frame` counts up
    /// once a frame): notes the renderers, batches those that settled, takes out of their
    /// batches those that moved or changed, and merges the batches that changed again.
    void prepare(const FrameView& v, uint64_t frame);
    /// The batch that draws `item` this frame, or nullptr when it is drawn on its own.
    Batch* batch_of(const FrameView::Item& item);
    /// The GPU holds `b`'s merged mesh now: its vertices and indices go from the CPU, where they
    /// would count twice (the GL driver keeps its own copy of every buffer); the bounds stay. A
    /// batch that changes is merged anew from its members' meshes.
    static void drop_merged_copy(Batch& b);
    /// Forgets every renderer and batch (a scene that goes).
    void clear();

    size_t batch_count() const { return batches_.size(); }
    /// Renderers drawn in batches.
    size_t batched_count() const;

private:
    struct BatchKey {
        const Material* material;
        bool casts;
        int x, y, z; // the block
        bool operator==(const BatchKey&) const = default;
    };
    struct BatchKeyHash {
        size_t operator()(const BatchKey& k) const;
    };
    // What a renderer was first seen to show, and how its batching stands.
    struct Seen {
        Ref<MeshRenderer> renderer;
        const MeshRenderer* key = nullptr; ///< its address, the record's key
        const Mesh* mesh = nullptr;
        std::shared_ptr<const Material> material;
        Mat4 model{1};
        bool casts = false;
        uint64_t since = 0;                   ///< the frame it was first seen like this
        uint64_t last = 0;                    ///< the frame it was last seen
        bool moved = false;                   ///< seen changed once: never batched
        Batch* batch = nullptr;               ///< the batch it is merged into
        std::shared_ptr<const Mesh> mesh_ref; ///< held while batched: the merge reads it
    };

    // The renderer's record, checked against what it shows now; marks the batches it leaves.
    void note(const FrameView::Item& item, bool caster, uint64_t frame);
    void leave(Seen& s);
    void merge(Batch& b);
    static bool same_as_seen(const Seen& s, MeshRenderer& r, const Mesh* mesh,
                             const Material* material, const Mat4& model);

    std::unordered_map<const MeshRenderer*, Seen> seen_;
    std::unordered_map<BatchKey, std::unique_ptr<Batch>, BatchKeyHash> batches_;
    std::vector<Batch*> dirty_;
    uint64_t pruned_ = 0;
};

} // namespace sky
