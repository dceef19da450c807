/*
 * Flattens the loaded scenes into one list of quads: canvases are sorted, each one's tree is
 * walked depth first, and the graphics found append to the shared output in that order.
 */
#include "platform/ui/UITree.h"

#include <algorithm>

#include "platform/scene/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace Platform {

namespace {
void Collect(const SceneObject* o, const Canvas& root, std::vector<UIGraphic*>& out) {
    if (!o->ActiveSelf()) return;
    // The walk starts at the root's own Canvas, hence the identity test; a nested one ends the
    // descent, or its graphics would be listed under both.
    if (Canvas* c = o->GetComponent<Canvas>(); c && c != &root) return;
    for (auto& comp : o->Components())
        if (auto* g = dynamic_cast<UIGraphic*>(comp.get()))
            if (g->Enabled() && !g->IsDestroyPending()) out.push_back(g);
    for (auto& child : o->Children()) Collect(child.get(), root, out);
}
}  // namespace

std::vector<Canvas*> CanvasesInDrawOrder(const Runtime& runtime) {
    std::vector<Canvas*> out;
    for (Scene* s : runtime.LoadedScenes())
        for (Canvas* c : s->FindComponents<Canvas>())
            if (c->Enabled() && !c->IsDestroyPending()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void CollectGraphics(const Canvas& canvas, std::vector<UIGraphic*>& out) {
    // Collect tests ActiveSelf from the canvas down, so inactive ancestors above it must be ruled
    // out here.
    if (!canvas.Owner()->ActiveInHierarchy()) return;
    Collect(canvas.Owner(), canvas, out);
}

void BuildUIDrawList(const Runtime& runtime, std::vector<DrawQuad>& out) {
    out.clear();
    std::vector<UIGraphic*> graphics;
    for (Canvas* c : CanvasesInDrawOrder(runtime)) {
        graphics.clear();
        CollectGraphics(*c, graphics);
        for (UIGraphic* g : graphics) g->AppendUIQuads(*c, out);
    }
}

}  // namespace Platform
