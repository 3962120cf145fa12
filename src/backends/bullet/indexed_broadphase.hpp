#pragma once
// Bullet's dynamic AABB tree broadphase, with its queries of the fixed tree answered from
// a grid.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <vector>

#include "backends/bullet/cell_lists.hpp"
#include "backends/bullet/pointer_map.hpp"

namespace sc::bullet {

// Rays (the wheels cast four each step) and box queries walk Bullet's tree of objects at
// rest from its root; scenery laid out along a track makes a tree whose upper boxes span
// the track, so every query went down through a share of the whole scenery. Here every
// proxy is also kept in a grid over the ground plane, and a query of the fixed tree looks
// only at the proxies in the cells it touches. Which proxies it reports, and the order it
// reports them in, are Bullet's own: the same box tests on the same tree leaves, in the
// order of Bullet's walk of that tree (rays hitting two coplanar faces at the same
// distance keep the one Bullet would have kept). The moving tree, small, is walked as
// before, except for a new proxy's pairs: a level's pieces all go into the moving tree
// first (Bullet moves them to the fixed one two steps later), one after another, and there
// the grid answers too.
class IndexedBroadphase final : public btDbvtBroadphase {
public:
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int group, int mask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;

    // Queries answered from the grid, and those that walked the fixed tree (too large a
    // region for the grid).
    uint64_t gridQueries() const { return gridQueries_; }
    uint64_t treeQueries() const { return treeQueries_; }

private:
    struct Cells {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // inclusive; empty when x1 < x0
        bool wide = false;                      // too many cells: kept in wide_ instead
        bool operator==(const Cells&) const = default;
    };
    Cells cellsOf(const btVector3& lo, const btVector3& hi) const;
    void walk(const btDbvt& tree, const btDbvtVolume& volume, btDbvt::ICollide& policy);
    struct Record;
    void listFat(btDbvtProxy* proxy, Record& record);
    void index(btDbvtProxy* proxy, const Cells& cells);
    void unindex(btDbvtProxy* proxy, const Cells& cells);
    // The proxies (of the fixed tree only, or of both) filed in the cells [lo, hi] covers,
    // once each, in found_ (in no order that means anything); false when the region is too
    // large to look up cell by cell.
    bool gather(const btVector3& lo, const btVector3& hi, bool restingOnly = true);
    // leaves_ in the order a walk of the fixed tree from its root meets them; false when
    // the tree is too deep to say (the caller walks the tree instead).
    bool sortInTreeOrder();

    CellLists<btDbvtProxy*> grid_;
    std::vector<btDbvtProxy*> wide_;  // proxies spanning too many cells (a ground plane)
    struct Record {
        Cells cells;
        bool inFat = false;  // listed in fat_
    };
    // A proxy of the moving tree whose leaf box is larger than its own box (Bullet pads
    // the boxes of moving proxies): the grid, which files proxies by their own boxes,
    // may not find it, so it is looked at on its own.
    static bool fat(const btDbvtProxy* p) {
        return p->stage != STAGECOUNT &&
               !(p->leaf->volume.Mins() == p->m_aabbMin && p->leaf->volume.Maxs() == p->m_aabbMax);
    }
    // A new proxy's pairs and Bullet's count of the leaves it met, as Bullet's walk of
    // both trees would make them; false when the grid cannot say (nothing done then).
    bool pairNewProxy(btDbvtProxy* proxy);
    PointerMap<btBroadphaseProxy, Record> cells_;
    std::vector<btDbvtProxy*> fat_;  // every fat proxy (and some no longer fat), once each
    std::vector<const btDbvtNode*> moving_, resting_;  // scratch of pairNewProxy
    std::vector<btDbvtProxy*> found_;
    std::vector<const btDbvtNode*> leaves_;
    struct Keyed {
        uint64_t path[2];  // the leaf's way down from the root, one bit per level
        int depth;
        const btDbvtNode* leaf;
    };
    std::vector<Keyed> keyed_;
    btAlignedObjectArray<const btDbvtNode*> stack_;
    btAlignedObjectArray<const btDbvtNode*> walkStack_;
    uint64_t gridQueries_ = 0, treeQueries_ = 0;
};

}  // namespace sc::bullet
