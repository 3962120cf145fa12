/*
 * Implements the object tree's transforms, path lookup and memory reuse, and hands lifecycle
 * changes to EngineCore. Only local position, rotation and scale are stored; world values are
 * worked out on each call by walking the parents, and the world setters convert back to local
 * before they call touch(). Freed objects go on a list from which the next allocations are served.
 */
#include "platform/object.hpp"

#include "engine/engine_core.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define SC_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SC_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef SC_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace sc {

namespace {
// Overlays the first bytes of a freed object, so the list needs no memory of its own.
struct SpareObject {
    SpareObject* next;
};
// No lock guards this list, so objects have to be created and deleted on one thread.
SpareObject* spareObjects = nullptr;

// Under the address sanitizer a spare object's memory stays poisoned but for the link to
// the next (the leak checker follows only links in memory that is not), so a use of an
// object after it was freed is still caught.
#ifdef SC_ADDRESS_SANITIZER
void poison(void* p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void unpoison(void* p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
void poison(void*, size_t) {}
void unpoison(void*, size_t) {}
#endif
}  // namespace

void* Object::operator new(size_t size) {
    // Only blocks of exactly this size are recycled; operator delete makes the same size test, so
    // a block of another size goes straight back to the heap.
    if (size != sizeof(Object) || !spareObjects) return ::operator new(size);
    SpareObject* s = spareObjects;
    // The link itself was never poisoned; the rest must be opened before the constructor writes to
    // it.
    unpoison(s + 1, size - sizeof(SpareObject));
    spareObjects = s->next;
    return s;
}

void Object::operator delete(void* memory, size_t size) {
    if (!memory) return;
    if (size != sizeof(Object)) {
        ::operator delete(memory);
        return;
    }
    auto* s = static_cast<SpareObject*>(memory);
    s->next = spareObjects;
    spareObjects = s;
    poison(s + 1, size - sizeof(SpareObject));
}

Object::Object(Engine& engine, std::string name, int scene) : engine_(&engine), name_(std::move(name)), scene_(scene) {
    touch();
}

Object::~Object() {
    expireRefs();
    // Clearing here runs the component destructors while the object's other fields still exist.
    components_.clear();
}

void Object::watchTransform(int delta) {
    watchSelf_ += delta;
    // The count includes the object itself, so each ancestor knows how many watches lie in its
    // subtree. A watch added with +1 has to be taken back with -1.
    for (Object* o = this; o; o = o->parent_) o->watchedBelow_ += delta;
}

void Object::touchedWatched() {
    // The lock keeps the watcher alive during the call, and an expired one is passed over.
    if (auto w = engine_->core().watcher.lock()) w->transformsTouched(*this);
}

void Object::setLayer(int layer) { layer_ = layer < 0 ? 0 : (layer >= kLayerCount ? kLayerCount - 1 : layer); }
void Object::setActive(bool active) { engine_->core().setActive(*this, active); }
void Object::setParent(Object* parent, bool keepWorld) { engine_->core().setParent(*this, parent, keepWorld); }
void Object::attach(std::unique_ptr<Component> c) {
    // Taken before the move below empties c; the core is told only once the component is linked
    // and in the list.
    Component& ref = *c;
    c->object_ = this;
    components_.push_back(std::move(c));
    engine_->core().attached(*this, ref);
}
void Object::destroyComponent(Component& c) { engine_->core().destroyComponent(c); }

Object* Object::find(std::string_view path) const {
    const Object* cur = this;
    // Each round consumes one name, so "a/b" looks for a child a and then for b under it. An empty
    // path returns this object. Inactive children match too, and among equal names the first wins,
    // with no return to a later one if the rest of the path fails.
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        const Object* next = nullptr;
        for (Object* c : cur->children_)
            if (!c->destroyed_ && c->name_ == head) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Object*>(cur);
}

std::string Object::path() const {
    std::string p = name_;
    for (const Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

Vec3 Object::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

void Object::setPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    touch();
}

// Local rotations are kept unit length when set, so their product needs no renormalising
// here: this runs for every body on every physics step.
Quat Object::rotation() const {
    Quat q = localRotation_;
    // Each parent multiplies from the left, so the root's rotation is applied last.
    for (const Object* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

void Object::setRotation(Quat world) {
    // Normalising here keeps the unit length that rotation() relies on.
    localRotation_ = parent_ ? (parent_->rotation().inverse() * world).normalized() : world.normalized();
    touch();
}

// Scales multiply axis by axis and ignore the rotations between levels.
Vec3 Object::lossyScale() const { return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_; }

Vec3 Object::transformPoint(Vec3 local) const {
    Vec3 p = local;
    // Scale, then rotation, then offset, at each level up to the root: local x 3 under an
    // unrotated root at x 10 with scale 2 gives 16.
    for (const Object* o = this; o; o = o->parent_) p = o->localRotation_ * scale(o->localScale_, p) + o->localPosition_;
    return p;
}

Vec3 Object::inverseTransformPoint(Vec3 world) const {
    // The recursion undoes the root's transform first and this object's last, the reverse of
    // transformPoint().
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    p = localRotation_.inverse() * (p - localPosition_);
    // An axis scaled to zero cannot be inverted and yields 0 instead of infinity.
    auto inv = [](float s) { return s != 0 ? 1.0f / s : 0.0f; };
    return scale(p, Vec3{inv(localScale_.x), inv(localScale_.y), inv(localScale_.z)});
}

void Object::rotate(Vec3 eulerDeg, bool worldSpace) {
    Quat q = Quat::euler(eulerDeg);
    if (worldSpace)
        setRotation(q * rotation());
    else
        setLocalRotation(localRotation_ * q);
}

void Object::translate(Vec3 delta, bool worldSpace) {
    // A local delta is turned but not scaled, so its length stays in world units.
    setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Object::lookAt(Vec3 worldTarget, Vec3 up) {
    Vec3 dir = worldTarget - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (dir.lengthSquared() < 1e-12f) return;
    setRotation(Quat::lookRotation(dir, up));
}

}  // namespace sc
