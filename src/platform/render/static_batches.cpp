/*
 * Merges settled opaque meshes into world-space batches and keeps them current from frame to
 * frame. prepare() drives it: note() updates a record for each item of the view and the shadow
 * pass, a check covers batch members that were not noted, then merge() rebuilds the batches queued
 * in dirty_. batch_of() answers from the same records, so ask it after prepare(); its pointer
 * holds until a later prepare() or clear() drops that batch. Records and batches refer to each
 * other, and leave() undoes both sides together.
 */
#include "platform/render/static_batches.h"

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sky {

namespace {

// Compares bits, with no tolerance: the smallest drift counts as a move, and so does 0.0 turning
// into -0.0.
bool same_matrix(const Mat4& a, const Mat4& b) {
    return std::memcmp(&a, &b, sizeof(Mat4)) == 0;
}

// Records of renderers not seen for this long, and in no batch, are forgotten.
constexpr uint64_t forget_after = 600;

} // namespace

size_t StaticBatches::BatchKeyHash::operator()(const BatchKey& k) const {
    size_t h = std::hash<const void*>()(k.material) ^ (k.casts ? 0x9e3779b97f4a7c15ull : 0);
    for (int c : {k.x, k.y, k.z})
        h = h * 1000003u ^ std::hash<int>()(c);
    return h;
}

bool StaticBatches::same_as_seen(const Seen& s, MeshRenderer& r, const Mesh* mesh,
                                 const Material* material, const Mat4& model) {
    return s.mesh == mesh && s.material.get() == material && s.casts == r.castShadows &&
           same_matrix(s.model, model);
}

void StaticBatches::note(const FrameView::Item& item, bool caster, uint64_t frame) {
    (void)caster;
    MeshRenderer* r = item.renderer.get();
    if (!r || !item.mesh || !item.material) return;
    auto [it, fresh] = seen_.try_emplace(r);
    Seen& s = it->second;
    if (!fresh && s.renderer.get() != r) { // a destroyed renderer's address, taken again
        // The old record must leave its batch before it is overwritten, or the batch would keep a
        // key whose record no longer points back.
        leave(s);
        s = Seen{};
        fresh = true;
    }
    if (fresh) {
        s.renderer = r;
        s.key = r;
        s.mesh = item.mesh.get();
        s.material = item.material;
        s.model = item.model;
        s.casts = r->castShadows;
        s.since = s.last = frame;
        return;
    }
    if (s.last == frame) return; // in the view and in the shadow map
    // Stamped before the moved test, so a moved renderer that is still being seen keeps its
    // record, and with it the mark that bars it from batches.
    s.last = frame;
    if (s.moved) return;
    if (!same_as_seen(s, *r, item.mesh.get(), item.material.get(), item.model)) {
        leave(s);
        s.moved = true;
        return;
    }
    // Only the first sighting counts, not the sightings between: first noted at frame 5, a
    // renderer joins at its first unchanged sighting from frame 15 on.
    if (s.batch || frame < s.since + settle_frames) return;
    // Settled: into the batch of its material and block.
    const Vec3 centre =
        Vec3(s.model * Vec4((item.mesh->bounds_min + item.mesh->bounds_max) * 0.5f, 1));
    // floor keeps blocks equally wide across zero: x = 130 gives block 1 and x = -1 gives block
    // -1, where a plain cast would put -1 into block 0.
    const BatchKey key{s.material.get(), s.casts,
                       static_cast<int>(std::floor(centre.x / block_size)),
                       static_cast<int>(std::floor(centre.y / block_size)),
                       static_cast<int>(std::floor(centre.z / block_size))};
    std::unique_ptr<Batch>& b = batches_[key];
    if (!b) {
        // Batches live on the heap because records and dirty_ hold raw pointers to them, which
        // must survive a rehash of batches_.
        b = std::make_unique<Batch>();
        b->casts = s.casts;
        b->item.material = s.material;
    }
    b->members.push_back(r);
    s.batch = b.get();
    s.mesh_ref = item.mesh;
    dirty_.push_back(b.get());
}

void StaticBatches::leave(Seen& s) {
    if (!s.batch) return;
    // Erased by the stored key, since the checked reference reads empty once the renderer is
    // destroyed.
    std::erase(s.batch->members, s.key);
    dirty_.push_back(s.batch);
    s.batch = nullptr;
    s.mesh_ref.reset();
}

void StaticBatches::prepare(const FrameView& v, uint64_t frame) {
    for (const FrameView::Item& it : v.opaque)
        note(it, false, frame);
    for (const FrameView::Item& it : v.casters)
        note(it, true, frame);
    // A batch is drawn whole when any member is seen: those of its members not seen this frame
    // (outside the view) are looked at directly, so that none is drawn where it no longer is.
    const MaterialRef fallback = MaterialLibrary::global().find("Default");
    std::vector<Batch*> checked;
    auto check = [&](Batch* b) {
        if (std::find(checked.begin(), checked.end(), b) != checked.end()) return;
        checked.push_back(b);
        for (size_t i = 0; i < b->members.size();) {
            Seen& s = seen_.at(b->members[i]);
            MeshRenderer* r = s.renderer.get();
            if (s.last != frame) {
                // The same fallback as Renderer::collect() uses, so a renderer without a material
                // still matches its record.
                const Material* m = !r ? nullptr : r->material ? r->material.get() : fallback.get();
                if (!r || !r->active_and_enabled() ||
                    !same_as_seen(s, *r, r->mesh_data().get(), m, r->transform().world_matrix())) {
                    leave(s); // takes it out of the members
                    s.moved = true;
                    // No increment: the next member has slid into slot i.
                    continue;
                }
            }
            ++i;
        }
    };
    for (const auto* list : {&v.opaque, &v.casters})
        for (const FrameView::Item& it : *list)
            if (MeshRenderer* r = it.renderer.get())
                if (auto s = seen_.find(r); s != seen_.end() && s->second.batch)
                    check(s->second.batch);
    // The order itself is irrelevant; sorting brings duplicates together for unique, so each batch
    // is merged once.
    std::sort(dirty_.begin(), dirty_.end());
    dirty_.erase(std::unique(dirty_.begin(), dirty_.end()), dirty_.end());
    for (Batch* b : dirty_)
        merge(*b);
    // dirty_ is emptied before empty batches are freed, so that it never keeps a pointer to one of
    // them.
    dirty_.clear();
    std::erase_if(batches_, [](const auto& e) { return e.second->members.empty(); });
    if (frame >= pruned_ + forget_after) {
        pruned_ = frame;
        // A destroyed renderer's record goes once it is out of its batch (checked when the
        // batch was last drawn, or here).
        for (auto& [key, s] : seen_)
            if (s.batch && !s.renderer.get()) leave(s);
        for (Batch* b : dirty_)
            merge(*b);
        dirty_.clear();
        std::erase_if(batches_, [](const auto& e) { return e.second->members.empty(); });
        // Batched records stay, because check() and merge() look members up with at(). In a sweep
        // at frame 1200, an unbatched record last seen at 500 goes and one last seen at 700 stays.
        // A moved renderer forgotten here starts afresh if it is seen again.
        std::erase_if(seen_, [&](const auto& e) {
            return !e.second.batch &&
                   (!e.second.renderer.get() || e.second.last + forget_after <= frame);
        });
    }
}

void StaticBatches::merge(Batch& b) {
    auto mesh = std::make_shared<Mesh>();
    bool first = true;
    for (const MeshRenderer* key : b.members) {
        const Seen& s = seen_.at(key);
        if (!s.mesh_ref) continue;
        const Mesh& part = *s.mesh_ref;
        // The inverse transpose keeps normals perpendicular to their surface under uneven scaling.
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(s.model)));
        // Shifts each part's indices past the vertices already merged: after a part of 4 vertices,
        // the next part's index 0 becomes 4.
        const auto base = static_cast<uint32_t>(mesh->vertices.size());
        for (const Vertex& vert : part.vertices) {
            Vertex w = vert;
            w.position = Vec3(s.model * Vec4(vert.position, 1));
            const Vec3 n = nm * vert.normal;
            // A zero normal is left as it is, since normalising it would divide by zero.
            w.normal = glm::dot(n, n) > 0 ? glm::normalize(n) : n;
            mesh->vertices.push_back(w);
            if (first) mesh->bounds_min = mesh->bounds_max = w.position;
            first = false;
            mesh->bounds_min = glm::min(mesh->bounds_min, w.position);
            mesh->bounds_max = glm::max(mesh->bounds_max, w.position);
        }
        for (uint32_t i : part.indices)
            mesh->indices.push_back(base + i);
    }
    b.item.mesh = std::move(mesh);
    b.item.model = Mat4(1);
}

void StaticBatches::drop_merged_copy(Batch& b) {
    if (!b.item.mesh) return;
    // merge() made it, and only the batch holds it: it is ours to change.
    auto& m = const_cast<Mesh&>(*b.item.mesh);
    // Swapping with an empty vector releases the memory; clear() would keep the capacity.
    std::vector<Vertex>().swap(m.vertices);
    std::vector<uint32_t>().swap(m.indices);
}

StaticBatches::Batch* StaticBatches::batch_of(const FrameView::Item& item) {
    MeshRenderer* r = item.renderer.get();
    if (!r) return nullptr;
    auto it = seen_.find(r);
    return it == seen_.end() ? nullptr : it->second.batch;
}

void StaticBatches::clear() {
    seen_.clear();
    batches_.clear();
    // dirty_ points into batches_, so the two are emptied together.
    dirty_.clear();
}

size_t StaticBatches::batched_count() const {
    size_t n = 0;
    for (const auto& [key, b] : batches_)
        n += b->members.size();
    return n;
}

} // namespace sky
