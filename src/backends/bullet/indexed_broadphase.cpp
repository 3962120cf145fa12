#include "backends/bullet/indexed_broadphase.hpp"

#include <algorithm>
#include <cmath>

namespace sc::bullet {

namespace {

constexpr float kCell = 16.0f;       // metres a side, on the ground plane
constexpr int kMaxCells = 64;        // a proxy or query spanning more is not looked up by cell
constexpr float kFar = 1.0e6f;       // beyond this a box is treated as spanning everything
constexpr int kMaxDepth = 128;

// Hands the leaves met to the query's callback, as Bullet's own broadphase does.
struct RayTester : btDbvt::ICollide {
    explicit RayTester(btBroadphaseRayCallback& c) : callback(c) {}
    btBroadphaseRayCallback& callback;
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btDbvtProxy*>(leaf->data)); }
};

struct AabbTester : btDbvt::ICollide {
    explicit AabbTester(btBroadphaseAabbCallback& c) : callback(c) {}
    btBroadphaseAabbCallback& callback;
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btDbvtProxy*>(leaf->data)); }
};

// Bullet's stage lists, as its broadphase keeps them.
void link(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}

void unlink(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0])
        item->links[0]->links[1] = item->links[1];
    else
        list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

// A new pair for each two leaves met, as Bullet's broadphase makes them.
struct PairMaker : btDbvt::ICollide {
    PairMaker(btDbvtBroadphase& b, btDbvtProxy* p) : broadphase(b), proxy(p) {}
    btDbvtBroadphase& broadphase;
    btDbvtProxy* proxy;
    void Process(const btDbvtNode* na, const btDbvtNode* nb) override {
        if (na == nb) return;
        broadphase.m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(na->data), static_cast<btDbvtProxy*>(nb->data));
        ++broadphase.m_newpairs;
    }
    void Process(const btDbvtNode* n) override { Process(n, proxy->leaf); }
};

// floor(v / kCell) for |v| < kFar: the cell size is a power of two, so the scaling is exact,
// and the truncation stepped down for negative values is the floor (cheaper than floorf
// without SSE4.1, and every body's box is filed each step).
inline int cellOf(float v) {
    const float scaled = v * (1.0f / kCell);
    const int truncated = static_cast<int>(scaled);
    return truncated - (scaled < static_cast<float>(truncated) ? 1 : 0);
}
static_assert((static_cast<int>(kCell) & (static_cast<int>(kCell) - 1)) == 0 && kCell == static_cast<int>(kCell));

}  // namespace

IndexedBroadphase::Cells IndexedBroadphase::cellsOf(const btVector3& lo, const btVector3& hi) const {
    Cells c;
    for (float v : {lo.x(), lo.z(), hi.x(), hi.z()})
        if (!(std::fabs(v) < kFar)) {
            c.wide = true;
            return c;
        }
    c.x0 = cellOf(lo.x());
    c.z0 = cellOf(lo.z());
    c.x1 = cellOf(hi.x());
    c.z1 = cellOf(hi.z());
    if (c.x1 < c.x0 || c.z1 < c.z0) return c;  // an empty box: in no cell
    c.wide = int64_t(c.x1 - c.x0 + 1) * int64_t(c.z1 - c.z0 + 1) > kMaxCells;
    return c;
}

void IndexedBroadphase::index(btDbvtProxy* proxy, const Cells& c) {
    if (c.wide) {
        wide_.push_back(proxy);
        return;
    }
    for (int x = c.x0; x <= c.x1; ++x)
        for (int z = c.z0; z <= c.z1; ++z) grid_.at(x, z).push_back(proxy);
}

void IndexedBroadphase::unindex(btDbvtProxy* proxy, const Cells& c) {
    auto drop = [proxy](std::vector<btDbvtProxy*>& v) {
        auto it = std::find(v.begin(), v.end(), proxy);
        if (it == v.end()) return;
        *it = v.back();
        v.pop_back();
    };
    if (c.wide) {
        drop(wide_);
        return;
    }
    for (int x = c.x0; x <= c.x1; ++x)
        for (int z = c.z0; z <= c.z1; ++z) {
            std::vector<btDbvtProxy*>* list = grid_.find(x, z);
            if (!list) continue;
            // An emptied cell stays: the next level fills the same ground, and a cell made
            // again for each of its proxies cost a scene load an allocation each.
            drop(*list);
        }
}

// btDbvt::collideTV, visiting the same leaves in the same order, on a kept stack.
void IndexedBroadphase::walk(const btDbvt& tree, const btDbvtVolume& volume, btDbvt::ICollide& policy) {
    if (!tree.m_root) return;
    walkStack_.resize(0);
    walkStack_.push_back(tree.m_root);
    do {
        const btDbvtNode* n = walkStack_[walkStack_.size() - 1];
        walkStack_.pop_back();
        if (Intersect(n->volume, volume)) {
            if (n->isinternal()) {
                walkStack_.push_back(n->childs[0]);
                walkStack_.push_back(n->childs[1]);
            } else {
                policy.Process(n);
            }
        }
    } while (walkStack_.size() > 0);
}

// Bullet's own, except that the walks of both trees for the new proxy's pairs, Bullet's
// own walks step for step, share one stack instead of allocating one each: a level's
// few hundred pieces come in one after another.
btBroadphaseProxy* IndexedBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int group, int mask, btDispatcher* dispatcher) {
    const bool deferred = m_deferedcollide;
    m_deferedcollide = true;  // Bullet's add then skips its walks
    auto* proxy = static_cast<btDbvtProxy*>(
        btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher));
    m_deferedcollide = deferred;
    if (!deferred && !pairNewProxy(proxy)) {
        const btDbvtVolume aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
        PairMaker maker(*this, proxy);
        walk(m_sets[0], aabb, maker);
        walk(m_sets[1], aabb, maker);
    }
    Cells c = cellsOf(proxy->m_aabbMin, proxy->m_aabbMax);
    index(proxy, c);
    cells_[proxy] = Record{c};
    return proxy;
}

// Bullet walks the moving tree, then the resting one, and for every leaf whose box meets
// the new proxy's (but its own) counts a new pair and offers the pair to the cache, which
// keeps those its filter lets through. The leaves met are those the grid holds in the
// proxy's cells (their boxes are their own) and the fat ones; of those, the pairs the
// filter keeps are offered in each tree's walk order.
bool IndexedBroadphase::pairNewProxy(btDbvtProxy* proxy) {
    const btDbvtVolume& box = proxy->leaf->volume;
    if (!gather(box.Mins(), box.Maxs(), false)) return false;
    moving_.clear();
    resting_.clear();
    int met = 0;
    auto meet = [&](btDbvtProxy* p) {
        if (!Intersect(p->leaf->volume, box)) return;
        ++met;
        if (m_paircache->needsBroadphaseCollision(p, proxy))
            (p->stage == STAGECOUNT ? resting_ : moving_).push_back(p->leaf);
    };
    for (btDbvtProxy* p : found_)
        if (p != proxy && !fat(p)) meet(p);
    for (size_t i = 0; i < fat_.size();) {
        btDbvtProxy* p = fat_[i];
        if (!fat(p)) {  // no longer: the grid finds it now
            cells_[p].inFat = false;
            fat_[i] = fat_.back();
            fat_.pop_back();
            continue;
        }
        if (p != proxy) meet(p);
        ++i;
    }
    for (auto* leaves : {&moving_, &resting_}) {
        leaves_.swap(*leaves);
        const bool sorted = sortInTreeOrder();
        leaves_.swap(*leaves);
        if (!sorted) return false;  // too deep to order: Bullet's own walks instead
    }
    for (auto* leaves : {&moving_, &resting_})
        for (const btDbvtNode* leaf : *leaves)
            m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(leaf->data), proxy);
    m_newpairs += met;
    return true;
}

void IndexedBroadphase::listFat(btDbvtProxy* proxy, Record& r) {
    if (r.inFat || !fat(proxy)) return;
    r.inFat = true;
    fat_.push_back(proxy);
}

void IndexedBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (Record* record = cells_.find(proxy)) {
        unindex(static_cast<btDbvtProxy*>(proxy), record->cells);
        if (record->inFat) fat_.erase(std::find(fat_.begin(), fat_.end(), proxy));
        cells_.erase(proxy);
    }
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

// Bullet's own move of a proxy (btDbvtBroadphase::setAabb of Bullet 3.24, step for step),
// except that the new pairs with the fixed tree come from the grid, in the fixed tree's order.
void IndexedBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher*) {
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    btDbvtVolume aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool docollide = false;
    if (proxy->stage == STAGECOUNT) {  // fixed -> dynamic set
        m_sets[1].remove(proxy->leaf);
        proxy->leaf = m_sets[0].insert(aabb, proxy);
        docollide = true;
    } else {
        ++m_updates_call;
        if (Intersect(proxy->leaf->volume, aabb)) {  // moving
            const btVector3 delta = aabbMin - proxy->m_aabbMin;
            btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * m_prediction);
            if (delta[0] < 0) velocity[0] = -velocity[0];
            if (delta[1] < 0) velocity[1] = -velocity[1];
            if (delta[2] < 0) velocity[2] = -velocity[2];
            if (m_sets[0].update(proxy->leaf, aabb, velocity, gDbvtMargin)) {
                ++m_updates_done;
                docollide = true;
            }
        } else {  // teleporting
            m_sets[0].update(proxy->leaf, aabb);
            ++m_updates_done;
            docollide = true;
        }
    }
    unlink(proxy, m_stageRoots[proxy->stage]);
    // A box set where it was is in the cells it was in.
    const bool same = proxy->m_aabbMin == aabbMin && proxy->m_aabbMax == aabbMax;
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    proxy->stage = m_stageCurrent;
    link(proxy, m_stageRoots[m_stageCurrent]);

    Record& record = cells_[proxy];
    if (!same) {
        Cells now = cellsOf(proxy->m_aabbMin, proxy->m_aabbMax);
        Cells& was = record.cells;
        if (!(now == was)) {
            unindex(proxy, was);
            index(proxy, now);
            was = now;
        }
    }
    listFat(proxy, record);

    if (!docollide) return;
    m_needcleanup = true;
    if (m_deferedcollide) return;
    PairMaker maker(*this, proxy);
    const btDbvtNode* leaf = proxy->leaf;
    bool grid = gather(leaf->volume.Mins(), leaf->volume.Maxs());
    if (grid) {
        leaves_.clear();
        for (btDbvtProxy* p : found_)
            if (Intersect(p->leaf->volume, leaf->volume)) leaves_.push_back(p->leaf);
        grid = sortInTreeOrder();
    }
    if (grid) {
        ++gridQueries_;
        for (const btDbvtNode* other : leaves_) maker.Process(other, leaf);
    } else {
        ++treeQueries_;
        m_sets[1].collideTTpersistentStack(m_sets[1].m_root, leaf, maker);
    }
    m_sets[0].collideTTpersistentStack(m_sets[0].m_root, leaf, maker);
}

bool IndexedBroadphase::gather(const btVector3& lo, const btVector3& hi, bool restingOnly) {
    found_.clear();
    Cells c = cellsOf(lo, hi);
    if (c.wide) return false;
    int lists = 0;
    for (int x = c.x0; x <= c.x1; ++x)
        for (int z = c.z0; z <= c.z1; ++z)
            if (std::vector<btDbvtProxy*>* list = grid_.find(x, z); list && !list->empty()) {
                ++lists;
                for (btDbvtProxy* p : *list)
                    if (!restingOnly || p->stage == STAGECOUNT) found_.push_back(p);
            }
    for (btDbvtProxy* p : wide_)
        if (!restingOnly || p->stage == STAGECOUNT) found_.push_back(p);
    // A proxy is in each cell its box covers, or among the wide ones: only several cells
    // can hold it twice. The callers order what they keep as the tree walks it.
    if (lists > 1 && found_.size() > 1) {
        std::sort(found_.begin(), found_.end());
        found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    }
    return true;
}

// Bullet walks a tree depth first from a stack, taking a node's second child (and all
// below it) before its first: a leaf's way down, read as bits with 0 for a second child,
// orders the leaves as that walk meets them.
bool IndexedBroadphase::sortInTreeOrder() {
    if (leaves_.size() < 2) return true;
    keyed_.clear();
    for (const btDbvtNode* leaf : leaves_) {
        bool up[kMaxDepth];
        int depth = 0;
        for (const btDbvtNode* n = leaf; n->parent; n = n->parent) {
            if (depth == kMaxDepth) return false;
            up[depth++] = n != n->parent->childs[1];
        }
        Keyed k{{0, 0}, depth, leaf};
        for (int level = 0; level < depth; ++level)
            if (up[depth - 1 - level]) k.path[level / 64] |= uint64_t(1) << (63 - level % 64);
        keyed_.push_back(k);
    }
    std::sort(keyed_.begin(), keyed_.end(), [](const Keyed& a, const Keyed& b) {
        return a.path[0] != b.path[0] ? a.path[0] < b.path[0] : a.path[1] < b.path[1];
    });
    for (size_t i = 0; i < keyed_.size(); ++i) leaves_[i] = keyed_[i].leaf;
    return true;
}

void IndexedBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                                const btVector3& aabbMin, const btVector3& aabbMax) {
    RayTester tester(callback);
    m_sets[0].rayTestInternal(m_sets[0].m_root, rayFrom, rayTo, callback.m_rayDirectionInverse, callback.m_signs,
                              callback.m_lambda_max, aabbMin, aabbMax, stack_, tester);
    // Every leaf Bullet's walk would reach has a box the ray's path crosses, so it lies in
    // the cells of the path's bounds (padded for rounding); the walk's own box test then
    // picks exactly the leaves it would reach.
    btVector3 lo = rayFrom, hi = rayFrom;
    lo.setMin(rayTo);
    hi.setMax(rayTo);
    btVector3 pad(0.01f, 0.01f, 0.01f);
    pad += (hi - lo) * btScalar(1e-3);
    lo += aabbMin - pad;
    hi += aabbMax + pad;
    bool grid = gather(lo, hi);
    if (grid) {
        leaves_.clear();
        for (btDbvtProxy* p : found_) {
            const btDbvtNode* leaf = p->leaf;
            btVector3 bounds[2] = {leaf->volume.Mins() - aabbMax, leaf->volume.Maxs() - aabbMin};
            btScalar tmin = 1.f;
            if (btRayAabb2(rayFrom, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0.f,
                           callback.m_lambda_max))
                leaves_.push_back(leaf);
        }
        grid = sortInTreeOrder();
    }
    if (!grid) {
        ++treeQueries_;
        m_sets[1].rayTestInternal(m_sets[1].m_root, rayFrom, rayTo, callback.m_rayDirectionInverse, callback.m_signs,
                                  callback.m_lambda_max, aabbMin, aabbMax, stack_, tester);
        return;
    }
    ++gridQueries_;
    for (const btDbvtNode* leaf : leaves_) tester.Process(leaf);
}

void IndexedBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    AabbTester tester(callback);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    walk(m_sets[0], bounds, tester);
    bool grid = gather(aabbMin, aabbMax);
    if (grid) {
        leaves_.clear();
        for (btDbvtProxy* p : found_)
            if (Intersect(p->leaf->volume, bounds)) leaves_.push_back(p->leaf);
        grid = sortInTreeOrder();
    }
    if (!grid) {
        ++treeQueries_;
        walk(m_sets[1], bounds, tester);
        return;
    }
    ++gridQueries_;
    for (const btDbvtNode* leaf : leaves_) tester.Process(leaf);
}

}  // namespace sc::bullet
