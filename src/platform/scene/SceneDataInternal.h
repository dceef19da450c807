#pragma once
// What the readers of scene data share: the context of one file being read, the value forms that
// both object entries and fields use, and the field reader. Private to src/platform/scene/.
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/scene/SceneData.h"

namespace Platform::SceneDataDetail {

using json = nlohmann::json;
using Pointer = json::json_pointer;

// Where an object entry sits in the file: its index among its siblings and its parent's entry
// (-1 for a root). Components waiting for their fields keep one of these instead of their JSON
// pointer, so a deep file costs memory in proportion to its size, not to depth squared.
struct TrailEntry {
    int parent;
    size_t index;
};

struct Pending {
    Component* component;
    const json* node;
    int object;  // TrailEntry of the component's object
    size_t componentIndex;
};

struct Context {
    std::string file;
    Runtime::TemplateStore* templates;  // null while reading a data asset: no templates there
    std::vector<SceneDataError>& errors;
    std::vector<SceneObject*> roots;  // references resolve against these
    std::vector<Pending> pending;
    std::vector<TrailEntry> trail;
    size_t objects = 0;           // objects made so far, template copies counted whole
    bool tooManyObjects = false;  // the file passed kMaxExpandedObjects: nothing more is built

    void Error(const Pointer& pointer, const std::string& reason) {
        errors.push_back({file, pointer.to_string(), reason});
    }
    // "/objects/<i>(/children/<j>)..." of a trail entry.
    Pointer PointerOf(int entry) const;
};

// "null", "an object", "a number", ...: what an error says it found.
const char* KindOf(const json& j);

// A number that a float holds: larger magnitudes would become infinities.
bool ReadFloat(const json& j, float& out);
// An array of minN to maxN such numbers; n is how many.
bool ReadFloats(const json& j, float* out, size_t minN, size_t maxN, size_t& n);
// Degrees about z, [x, y, z] Euler degrees, or [x, y, z, w].
bool ReadRotation(const json& j, Quaternion& q);

// Visits `fields` against the JSON object `node` at `pointer`, recording every fault in ctx, then
// reports the keys of `node` that no field claimed, other than `ignored`, as unknown fields of
// `typeName`. References resolve against ctx.roots; templates load through ctx.templates.
void ReadFields(Context& ctx, const json& node, const Pointer& pointer,
                const std::function<void(FieldVisitor&)>& fields, const std::set<std::string>& ignored,
                const std::string& typeName);

}  // namespace Platform::SceneDataDetail
