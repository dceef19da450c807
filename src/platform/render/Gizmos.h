#pragma once
// The debug overlay: outlines that components draw in world space over what the screen shows
// (a capture camera's bounds, ...). Off unless a host turns it on (--gizmos); never part of a
// render texture, a screenshot of the game for a child, or a recording.
//
// Each frame the overlay is on, the backend calls Collect just before it draws the UI: every
// active, enabled component of the loaded scenes gets OnDrawGizmos, in scene order, and draws
// lines with SetColor and DrawLine. The lines are drawn on top of the world of the main camera.
#include <vector>

#include "platform/base/Math.h"

namespace Platform {

class Camera;
class Runtime;
struct DrawQuad;

namespace Gizmos {

struct Line {
    Vector3 from, to;
    Color color;
};

bool Enabled();
void SetEnabled(bool enabled);

// The colour of the lines drawn after it (white at the start of every collection).
void SetColor(Color color);
Color GetColor();
// A line between two world points, in the current colour. Outside a collection it is dropped.
void DrawLine(Vector3 from, Vector3 to);

// Runs every component's OnDrawGizmos and returns the lines they drew (valid until the next call).
const std::vector<Line>& Collect(const Runtime& runtime);
// The lines as flat quads of `widthPixels` on the camera's target of the given size.
void AppendQuads(const std::vector<Line>& lines, const Camera& camera, Vector2 targetSize, float widthPixels,
                 std::vector<DrawQuad>& out);

}  // namespace Gizmos
}  // namespace Platform
