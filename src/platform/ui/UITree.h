#pragma once
// Walks of the UI: canvases in drawing order and their graphics in hierarchy order.
#include <vector>

#include "platform/render/RenderModel.h"

namespace Platform {

class Runtime;
class Canvas;
class UIGraphic;

// The active canvases of the loaded scenes, back to front (sortingOrder, then scene order).
// A canvas nested in another canvas's tree counts as a canvas of its own.
std::vector<Canvas*> CanvasesInDrawOrder(const Runtime& runtime);
// The enabled graphics on active objects under `canvas`, back to front (hierarchy order), not
// descending into nested canvases.
void CollectGraphics(const Canvas& canvas, std::vector<UIGraphic*>& out);
// The quads of every canvas, back to front, in screen pixels.
void BuildUIDrawList(const Runtime& runtime, std::vector<DrawQuad>& out);

}  // namespace Platform
