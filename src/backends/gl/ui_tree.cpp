/*
 * Resolves a point in two ways: the UI model names the target and the button, then a walk over the
 * active tree looks for a scroll view related to that target.
 */
#include "backends/gl/ui_tree.hpp"

namespace sc::gl {

namespace {

bool isAncestor(const Object* maybeAncestor, const Object* o) {
    for (const Object* p = o; p; p = p->parent())
        if (p == maybeAncestor) return true;
    return false;
}

}  // namespace

bool isTouchControl(const Object& o) { return o.get<KeyControl>() != nullptr; }

TouchHit touchAt(Engine& engine, float x, float y) {
    TouchHit hit;
    hit.target = touchTarget(engine, x, y);
    if (Button* b = buttonAt(engine, x, y); b && b->whyNotClickable().empty()) hit.button = b;
    if (!hit.target) return hit;
    // The innermost scroll view under the point, drawn last.
    ScrollView* found = nullptr;
    auto visit = [&](auto& self, Object& o) -> void {
        if (!o.activeInHierarchy()) return;
        if (ScrollView* s = o.get<ScrollView>(); s && s->isActiveAndEnabled() && o.rect) {
            auto shown = visibleRect(o);
            if (!shown || !shown->contains(x, y)) return;  // nothing inside it reaches the point
            // A later match replaces an earlier one, so nested or later-drawn views win.
            found = s;
        }
        for (Object* c : o.children()) self(self, *c);
    };
    for (Object* root : engine.roots()) visit(visit, *root);
    // A view unrelated to the target, such as one behind a dialog, must not take the drag.
    if (found && (isAncestor(&found->object(), hit.target) || isAncestor(hit.target, &found->object())))
        hit.scroll = found;
    return hit;
}

}  // namespace sc::gl
