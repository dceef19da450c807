#pragma once
// Scene and template files: JSON object trees under assets/scenes/<Name>.json and
// assets/templates/<Name>.json.
//
//   { "objects": [ { "name": "Canvas", "tag": "", "active": true,
//                    "position": [0, 0, 0], "rotation": 0, "scale": [1, 1, 1],
//                    "components": [ { "type": "Button", "onClickSound": "sound_button" } ],
//                    "children": [ ... ] } ] }
//
// A template file holds exactly one root object. An object entry may instead be an instance of a
// template: { "template": "Name", "name": "...", "position": [...], "children": [...] } copies
// the template and lays the entry's name, tag, activation, transform, components and children
// over the copy; a child named like a direct child of the template replaces that child, and a
// component of a type the template's root carries sets that component's fields (and "enabled")
// instead of adding a second one. Field values: numbers, strings, bools,
// vectors [x, y(, z)], rotations (degrees about z, [x, y, z] Euler degrees, or [x, y, z, w]),
// colours ("#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1), curves ([[time, value], ...] or
// [[time, value, inTangent, outTangent], ...]), gradients ({"colors": [[t, "#hex"], ...],
// "alphas": [[t, a], ...]}), references ("@/Root/Child" for an object, "@/Root/Child:Type" for a
// component on it; paths start at a root of the same file), "template:Name", resource paths.
// Anything malformed, unknown or unresolved is an error naming the file, the JSON pointer and
// the reason; a file with any error does not load.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Runtime.h"

namespace Platform {

// A scene or template holds at most this many objects once the templates it uses are expanded
// (each template instance counts the objects of its copy). A file past it is refused as it is
// read, before the copy that would pass it is made: templates that use each other several times
// over grow exponentially, and forty of them would ask for more objects than memory holds.
constexpr size_t kMaxExpandedObjects = 50000;

struct SceneDataError {
    std::string file;
    std::string pointer;
    std::string reason;
    std::string Message() const { return file + ": " + (pointer.empty() ? "/" : pointer) + ": " + reason; }
    // The error refuses the whole file for its size (kMaxExpandedObjects): the one error of it
    // worth a line; the files that used it add none of their own.
    bool tooManyObjects = false;
};

class Runtime::TemplateStore {
public:
    explicit TemplateStore(Runtime& runtime) : runtime_(runtime) {}
    // The template's prototype (inert: never registered, gets no calls), loaded once.
    const SceneObject* Load(const std::string& name, std::vector<SceneDataError>& errors);
    // Defines a template from text (tests, tools).
    const SceneObject* AddFromText(const std::string& name, const std::string& text, std::vector<SceneDataError>& errors);
    const std::filesystem::path& AssetRoot() const { return runtime_.AssetRoot(); }
    // How many objects a copy of a loaded template makes (its root and everything under it); 0
    // for a name that has not loaded.
    size_t ObjectCount(const std::string& name) const;
    // The templates being read, outermost first ("Menu > Panel > Button"): the chain an error
    // deep inside one of them came through.
    std::string Chain() const;

  private:
    Runtime& runtime_;
    struct Loaded {
        std::unique_ptr<SceneObject> prototype;
        size_t objects = 0;
    };
    std::map<std::string, Loaded> loaded_;
    std::set<std::string> loading_;
    std::vector<std::string> chain_;
};

// Parses a scene or template file into inert object trees. False (with errors) when anything
// is wrong; then `roots` is left empty.
bool LoadObjectTrees(const std::string& text, const std::string& fileName, Runtime::TemplateStore& templates,
                     std::vector<std::unique_ptr<SceneObject>>& roots, std::vector<SceneDataError>& errors);

// Reads a data asset: one JSON object whose members are the fields `fields` declares (the same
// declaration and value forms as components; references and templates are not allowed). False
// (with errors naming the file, the JSON pointer and the reason) when anything is wrong or unknown;
// the fields read before the fault may have been set.
bool ReadDataFields(const std::string& text, const std::string& fileName,
                    const std::function<void(FieldVisitor&)>& fields, std::vector<SceneDataError>& errors);
// Every error of a data asset as "pointer: reason", joined by "; " ("/" for the whole text).
std::string DataFieldErrorsText(const std::vector<SceneDataError>& errors);

// A deep copy: objects, components and their fields. References to objects and components inside
// the copied tree point at their copies; references outside it are kept.
std::unique_ptr<SceneObject> CloneTree(const SceneObject& original);

// A component's fields as JSON, in the file format (references as "@/path" or "@/path:Type").
nlohmann::json DumpFields(Component& component);

}  // namespace Platform
