/*
 * Collects coloured world lines from components and turns them into screen quads. Collect opens
 * the collection, runs OnDrawGizmos on the active components and closes it again; DrawLine adds to
 * the one shared state only in between. AppendQuads then maps the lines through a camera.
 */
#include "platform/render/Gizmos.h"

#include <limits>

#include "platform/render/Camera.h"
#include "platform/render/RenderModel.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"

namespace Platform::Gizmos {

namespace {
struct State {
    bool enabled = false;
    bool collecting = false;
    Color color = Color::White();
    std::vector<Line> lines;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

bool Enabled() { return S().enabled; }
void SetEnabled(bool enabled) { S().enabled = enabled; }
void SetColor(Color color) { S().color = color; }
Color GetColor() { return S().color; }

void DrawLine(Vector3 from, Vector3 to) {
    if (S().collecting) S().lines.push_back({from, to, S().color});
}

const std::vector<Line>& Collect(const Runtime& runtime) {
    State& s = S();
    s.lines.clear();
    s.collecting = true;
    for (Scene* scene : runtime.LoadedScenes())
        for (Component* c : scene->FindComponents<Component>())
            if (c->IsActiveAndEnabled() && !c->IsDestroyPending()) {
                // Reset before each component, so a colour set by one doesn't carry over to the
                // next.
                s.color = Color::White();
                c->OnDrawGizmos();
            }
    s.collecting = false;
    return s.lines;
}

void AppendQuads(const std::vector<Line>& lines, const Camera& camera, Vector2 targetSize, float widthPixels,
                 std::vector<DrawQuad>& out) {
    float half = widthPixels * 0.5f;
    for (const Line& line : lines) {
        Vector2 a = camera.WorldToScreen(line.from, targetSize), b = camera.WorldToScreen(line.to, targetSize);
        Vector2 d = b - a;
        float length = d.Magnitude();
        // A line whose ends fall on the same pixel position has no direction, and the division
        // below would be by zero.
        if (length <= 0) continue;
        // The normal, half the width long: from (0, 0) to (10, 0) at width 2 it is (0, 1), so the
        // quad spans y -1 to 1.
        Vector2 n{-d.y / length * half, d.x / length * half};
        DrawQuad q;
        q.corners[0] = a + n;
        q.corners[1] = b + n;
        q.corners[2] = b - n;
        q.corners[3] = a - n;
        q.color = line.color;
        q.sortingOrder = std::numeric_limits<int>::max();
        out.push_back(q);
    }
}

}  // namespace Platform::Gizmos
