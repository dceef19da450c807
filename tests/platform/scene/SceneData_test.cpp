/*
 * Checks how JSON text becomes scene objects, templates and data assets, and how faults in it are
 * reported. Most tests feed text to a SceneFixture, whose runtime builds the scene and whose log
 * collects the error lines, then compare the objects found by path with the text. A test component
 * and a small struct list their fields through a visitor, and those lists give the names the JSON
 * may use. A text with a fault must leave the scene that was active before in place. The later
 * tests cover the limits on nesting depth and object count, where templates are expanded into
 * copies.
 */
#include "platform/scene/SceneData.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/render/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "support/SceneFixture.h"

using namespace Platform;
using TestSupport::SceneFixture;

namespace {

// Scene data gives a mood as its number, so these values are part of the file format: "mood": 2
// loads as Silly.
enum class Mood { Calm = 0, Happy = 1, Silly = 2 };

// A plain struct rather than a component: its Fields is not virtual and is reached either through
// a field of type Pose, on its own or in a vector, or directly by ReadDataFields.
struct Pose {
    Vector3 pos;
    float size = 0;
    void Fields(FieldVisitor& v) {
        v("pos", pos);
        v("size", size);
    }
};

// One field of every kind scene data supports.
class Everything : public Component {
public:
    // The defaults differ from what the loading test writes for number, whole, flag and mood, so a
    // field that is skipped on load shows up as a failure there.
    float number = 0;
    int whole = 0;
    bool flag = false;
    std::string text;
    Vector2 v2;
    Vector3 v3;
    Quaternion rot;
    Color tint;
    Curve ease;
    Gradient fade;
    AssetPath picture;
    TemplateRef model;
    Ref<SceneObject> object;
    // A reference to a component is written as the object's path, a colon and the type, as in
    // "@/Second:Everything"; a reference to an object is the path alone.
    Ref<Everything> other;
    Mood mood = Mood::Calm;
    Pose pose;
    std::vector<float> numbers;
    std::vector<Ref<SceneObject>> objects;
    std::vector<Pose> poses;

    // The same list serves reading and dumping, and the strings are the JSON keys. A member left
    // out here could not be set from a file, since its key would be reported as unknown.
    void Fields(FieldVisitor& v) override {
        v("number", number);
        v("whole", whole);
        v("flag", flag);
        v("text", text);
        v("v2", v2);
        v("v3", v3);
        v("rot", rot);
        v("tint", tint);
        v("ease", ease);
        v("fade", fade);
        v("picture", picture);
        v("model", model);
        v("object", object);
        v("other", other);
        v("mood", mood);
        v("pose", pose);
        v("numbers", numbers);
        v("objects", objects);
        v("poses", poses);
    }
};
}  // namespace
// Stands between two unnamed namespace blocks, at global scope, yet can name Everything because
// both are in the same translation unit. The JSON below refers to the component by this name in
// "type".
BRINDLE_COMPONENT(Everything)

namespace {

// Root's component refers to its own child and to Second, and both come later in the text, so
// references can only be resolved once the objects exist.
TEST(SceneData, EveryFieldKindLoadsFromTheFile) {
    SceneFixture f;
    ASSERT_TRUE(f.Load(R"({"objects": [
        {"name": "Root", "components": [{"type": "Everything",
            "number": 1.5, "whole": -3, "flag": true, "text": "¡Hola!", "v2": [1, 2], "v3": [1, 2, 3],
            "rot": 90, "tint": "#FF800080", "ease": [[0, 0, 0, 0], [1, 1, 0, 0]],
            "fade": {"colors": [[0, "#000000"], [1, "#FFFFFF"]], "alphas": [[0, 1], [1, 0]]},
            "picture": "art/animals/cow", "model": "template:GameMode_ToCopy",
            "object": "@/Root/Child", "other": "@/Second:Everything", "mood": 2,
            "pose": {"pos": [4, 5], "size": 6}, "numbers": [1, 2, 3],
            "objects": ["@/Root", "@/Root/Child"], "poses": [{"size": 1}, {"size": 2}]}],
         "children": [{"name": "Child"}]},
        {"name": "Second", "components": [{"type": "Everything"}]}
    ]})"));
    auto* e = f.Get<Everything>("/Root");
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->number, 1.5f);
    EXPECT_EQ(e->whole, -3);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->text, "¡Hola!");
    EXPECT_EQ(e->v2, Vector2(1, 2));
    EXPECT_EQ(e->v3, Vector3(1, 2, 3));
    // A single number for a rotation is the angle about z in degrees. It is stored as a quaternion
    // and converted back, hence the tolerance.
    EXPECT_NEAR(e->rot.EulerAngles().z, 90, 1e-3);
    // Eight hex digits are read as red, green, blue, alpha: "#FF800080" gives 255, 128, 0, 128.
    EXPECT_EQ(e->tint.R8(), 255);
    EXPECT_EQ(e->tint.G8(), 128);
    EXPECT_EQ(e->tint.A8(), 128);
    // Both keys have zero tangents, so the curve is symmetric about its middle and passes through
    // 0.5 there.
    EXPECT_NEAR(e->ease.Evaluate(0.5f), 0.5f, 1e-5);
    // Colour and alpha have separate keys: halfway, black to white gives 0.5, and alpha falling
    // from 1 to 0 gives 0.5 as well.
    EXPECT_NEAR(e->fade.Evaluate(0.5f).g, 0.5f, 1e-5);
    EXPECT_NEAR(e->fade.Evaluate(0.5f).a, 0.5f, 1e-5);
    EXPECT_EQ(e->picture.path, "art/animals/cow");
    EXPECT_TRUE(e->model);
    EXPECT_EQ(e->object.Get(), f.Find("/Root/Child"));
    EXPECT_EQ(e->other.Get(), f.Get<Everything>("/Second"));
    EXPECT_EQ(e->mood, Mood::Silly);
    EXPECT_FLOAT_EQ(e->pose.size, 6);
    EXPECT_EQ(e->numbers, (std::vector<float>{1, 2, 3}));
    ASSERT_EQ(e->objects.size(), 2u);
    EXPECT_EQ(e->objects[1].Get(), f.Find("/Root/Child"));
    ASSERT_EQ(e->poses.size(), 2u);
    EXPECT_FLOAT_EQ(e->poses[1].size, 2);

    // The same declaration dumps the fields back in the file's terms.
    nlohmann::json dump = DumpFields(*e);
    EXPECT_EQ(dump["object"], "@/Root/Child");
    EXPECT_EQ(dump["other"], "@/Second:Everything");
    EXPECT_EQ(dump["model"], "template:GameMode_ToCopy");
    EXPECT_EQ(dump["poses"][1]["size"], 2);
}

TEST(SceneData, ACopyHasEqualFieldsAndItsOwnInnerReferences) {
    SceneFixture f;
    ASSERT_TRUE(f.Load(R"({"objects": [
        {"name": "Root", "components": [{"type": "Everything", "number": 2, "object": "@/Root/Child",
                                          "other": "@/Outside:Everything", "objects": ["@/Root/Child"]}],
         "children": [{"name": "Child"}]},
        {"name": "Outside", "components": [{"type": "Everything"}]}
    ]})"));
    // Only Root is copied. References to something inside its tree must move to the copy's own
    // Child, or changing the copy would reach into the original; Outside is not copied, so the
    // reference to it stays.
    SceneObject* copy = f.runtime.Instantiate(*f.Find("/Root"));
    auto* e = copy->GetComponent<Everything>();
    EXPECT_FLOAT_EQ(e->number, 2);
    EXPECT_EQ(e->object.Get(), copy->Find("Child"));
    EXPECT_EQ(e->objects[0].Get(), copy->Find("Child"));
    EXPECT_EQ(e->other.Get(), f.Get<Everything>("/Outside")) << "references out of the copied tree are kept";
}

struct BadFile {
    const char* name;
    const char* json;
    const char* pointer;  // expected JSON pointer in the message
    const char* reason;   // expected part of the reason
};

class SceneDataErrors : public ::testing::TestWithParam<BadFile> {};

TEST_P(SceneDataErrors, NameTheFilePointerAndReasonAndTheSceneDoesNotLoad) {
    const BadFile& c = GetParam();
    SceneFixture f;
    // A scene that loads cleanly comes first, so that there is something the broken one could
    // wrongly replace.
    ASSERT_TRUE(f.Load(R"({"objects": [{"name": "Before"}]})", "Before"));
    EXPECT_FALSE(f.runtime.LoadSceneFromText("Broken", c.json, "scenes/Broken.json"));
    EXPECT_EQ(f.runtime.ActiveSceneName(), "Before") << "the current scene stays";
    // A failed load logs at least one line for the fault and then a closing line for the scene,
    // which the last check expects at the very end.
    ASSERT_GE(f.log.Count(LogLevel::Error), 2u);
    std::string prefix = std::string("scenes/Broken.json: ") + c.pointer + ": ";
    bool found = false;
    // The prefix must open the line, which is what rfind with position 0 tests, and the reason
    // must be in that same line; a pointer in one line and the reason in another do not count.
    // Other error lines may stand beside the match.
    for (const std::string& line : f.log.Texts(LogLevel::Error))
        found |= line.rfind(prefix, 0) == 0 && line.find(c.reason) != std::string::npos;
    EXPECT_TRUE(found) << "no error line '" << prefix << "..." << c.reason << "...' in:\n" << f.ErrorText();
    EXPECT_EQ(f.log.Texts(LogLevel::Error).back(), "Scene 'Broken' did not load");
}

// Faults in the text as a whole are reported at "/", the others at the exact value, with array
// indices counted from 0. A float holds up to about 3.4e38 and a double up to about 1.8e308, so
// -1e39 and 1e300 parse but do not fit their field, while 1e400 already fails in the parser. The
// last argument turns each name into part of the test's name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneDataErrors,
    ::testing::Values(
        BadFile{"NotJson", R"({"objects": [)", "/", "not valid JSON"},
        BadFile{"NoObjects", R"({"things": []})", "/", "\"objects\" array"},
        BadFile{"UnknownType", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                "/objects/0/components/0/type", "unknown component type 'Nope'"},
        BadFile{"AbstractType", R"({"objects": [{"name": "A", "components": [{"type": "GameMode_Base"}]}]})",
                "/objects/0/components/0/type", "abstract"},
        BadFile{"UnknownField", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "numbr": 1}]}]})",
                "/objects/0/components/0/numbr", "unknown field 'numbr'"},
        BadFile{"UnknownStructField",
                R"({"objects": [{"name": "A", "components": [{"type": "Everything", "pose": {"sise": 1}}]}]})",
                "/objects/0/components/0/pose/sise", "unknown field 'sise'"},
        BadFile{"WrongValueType", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "whole": 1.5}]}]})",
                "/objects/0/components/0/whole", "expected a whole number"},
        BadFile{"BadColour", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "tint": "#12"}]}]})",
                "/objects/0/components/0/tint", "expected \"#RRGGBB\""},
        BadFile{"UnresolvedObject",
                R"({"objects": [{"name": "A", "components": [{"type": "Everything", "object": "@/A/Missing"}]}]})",
                "/objects/0/components/0/object", "no object at '/A/Missing'"},
        BadFile{"MissingComponent",
                R"({"objects": [{"name": "A", "components": [{"type": "Everything", "other": "@/B"}]}, {"name": "B"}]})",
                "/objects/0/components/0/other", "has no component"},
        BadFile{"UnknownTemplate",
                R"({"objects": [{"name": "A", "components": [{"type": "Everything", "model": "template:Nope"}]}]})",
                "/objects/0/components/0/model", "template 'Nope' did not load"},
        BadFile{"ArrayElement",
                R"({"objects": [{"name": "A", "components": [{"type": "Everything", "numbers": [1, "two"]}]}]})",
                "/objects/0/components/0/numbers/1", "expected a number"},
        BadFile{"NamelessObject", R"({"objects": [{"children": []}]})", "/objects/0/name", "non-empty name"},
        BadFile{"UnknownObjectKey", R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour",
                "unknown object key"},
        BadFile{"FieldOfANestedChild",
                R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C"}, {"name": "D", "components":
                    [{"type": "Transform"}, {"type": "Everything", "numbr": 1}]}]}]})",
                "/objects/1/children/1/components/1/numbr", "unknown field 'numbr'"},
        // Numbers beyond a double make the JSON library throw; beyond a float they would be infinities.
        BadFile{"NumberBeyondADouble", R"({"objects": [{"name": "A", "position": [1e400, 0]}]})", "/",
                "number overflow"},
        BadFile{"PositionBeyondAFloat", R"({"objects": [{"name": "A", "position": [1e300, 0]}]})",
                "/objects/0/position", "expected [x, y]"},
        BadFile{"FieldBeyondAFloat", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "number": -1e39}]}]})",
                "/objects/0/components/0/number", "a number a float holds"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneData, AnObjectEntryMayInstanceATemplateWithOverrides) {
    SceneFixture f;
    std::vector<SceneDataError> errors;
    ASSERT_TRUE(f.runtime.Templates().AddFromText("Box", R"({"objects": [
        {"name": "Box", "position": [1, 1], "components": [{"type": "Everything", "object": "@/Box/Lid"}],
         "children": [{"name": "Lid"}]}]})",
                                                  errors));
    // The first entry overrides name, position and children, and the second overrides nothing. The
    // two copies therefore show what is replaced and what stays as the template has it.
    ASSERT_TRUE(f.Load(R"({"objects": [
        {"template": "Box", "name": "Red", "position": [5, 0], "children": [{"name": "Extra"}, {"name": "Lid", "tag": "new"}]},
        {"template": "Box"},
        {"name": "Pointer", "components": [{"type": "Everything", "object": "@/Red/Lid"}]}
    ]})"));
    SceneObject* red = f.Find("/Red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->LocalPosition(), Vector3(5, 0, 0));
    EXPECT_NE(red->Find("Extra"), nullptr);
    // Children are matched by name: Lid takes the place of the template's Lid and Extra is added,
    // which makes two. Plain appending would give three.
    ASSERT_EQ(red->ChildCount(), 2u) << "the entry's Lid replaced the template's";
    EXPECT_EQ(red->Find("Lid")->tag, "new");
    EXPECT_EQ(f.Find("/Box")->GetComponent<Everything>()->object.Get(), f.Find("/Box/Lid")) << "inner reference to the copy";
    EXPECT_EQ(f.Find("/Box")->LocalPosition(), Vector3(1, 1, 0)) << "no overrides: the template as authored";
    // Pointer's path has to be looked up after the children have been replaced, or it would lead
    // to the Lid that the entry displaced.
    EXPECT_EQ(f.Get<Everything>("/Pointer")->object.Get(), red->Find("Lid")) << "scene references see the replacement";
    EXPECT_NE(f.Find("/Box"), red);
}

// A component entry of a type the template's root carries sets that component's fields (and
// whether it is enabled) instead of adding a second one; other types are added.
TEST(SceneData, AnInstanceComponentOfATemplateRootTypeSetsThatComponent) {
    SceneFixture f;
    std::vector<SceneDataError> errors;
    ASSERT_TRUE(f.runtime.Templates().AddFromText("Crate", R"({"objects": [
        {"name": "Crate", "components": [{"type": "Everything", "number": 1, "text": "kept", "object": "@/Crate/Lid"},
                                         {"type": "BoxCollider2D", "size": [2, 2]}],
         "children": [{"name": "Lid"}]}]})",
                                                  errors));
    ASSERT_TRUE(f.Load(R"({"objects": [
        {"template": "Crate", "name": "Blue", "components": [{"type": "Everything", "number": 7},
                                                            {"type": "BoxCollider2D", "enabled": false},
                                                            {"type": "SpriteRenderer"}]}
    ]})")) << f.ErrorText();
    SceneObject* blue = f.Find("/Blue");
    // Everything and BoxCollider2D match components on the template's root and are set in place,
    // so only the sprite adds to the count.
    ASSERT_EQ(blue->Components().size(), 3u) << "the two template components and the added sprite";
    auto* e = blue->GetComponent<Everything>();
    EXPECT_EQ(e->number, 7);
    EXPECT_EQ(e->text, "kept") << "fields the entry leaves out keep the template's values";
    // The template wrote this as "@/Crate/Lid", but the instance is called Blue. The reference
    // still ends at Blue's own Lid, so renaming the root does not break inner references.
    EXPECT_EQ(e->object.Get(), blue->Find("Lid"));
    auto* box = blue->GetComponent<BoxCollider2D>();
    EXPECT_FALSE(box->Enabled());
    // The entry gives only "enabled", so the size comes from the template.
    EXPECT_EQ(box->size, Vector2(2, 2));
    EXPECT_NE(blue->GetComponent<SpriteRenderer>(), nullptr);
}

// A data asset reads its fields as a component does, and reports faults the same way; it names
// no templates and no objects.
TEST(SceneData, ADataAssetReadsItsFieldsAndNamesEveryFault) {
    SceneFixture f;
    Pose pose;
    std::vector<SceneDataError> errors;
    // No scene is involved: the caller passes a function that shows the visitor its fields, and
    // the file name is used only to label errors. A two-number position leaves z at 0.
    EXPECT_TRUE(ReadDataFields(R"({"pos": [1, 2], "size": 3})", "poses/a.json", [&](FieldVisitor& v) { pose.Fields(v); }, errors));
    EXPECT_EQ(pose.pos, Vector3(1, 2, 0));
    EXPECT_EQ(pose.size, 3);
    struct Case {
        const char* text;
        const char* pointer;
        const char* reason;
    } cases[] = {
        {"{", "", "not valid JSON"},
        {"[]", "", "expected an object"},
        {R"({"size": "big"})", "/size", "expected a number"},
        {R"({"pos": [1, 2], "colour": 1})", "/colour", "unknown field 'colour'"},
    };
    // Here the pointer is the raw one, which is empty for a fault in the whole document, where the
    // scene log lines show "/". The error list is shared by the cases and emptied first, so that
    // exactly one entry belongs to each.
    for (const Case& c : cases) {
        errors.clear();
        EXPECT_FALSE(ReadDataFields(c.text, "poses/b.json", [&](FieldVisitor& v) { pose.Fields(v); }, errors)) << c.text;
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors[0].file, "poses/b.json");
        EXPECT_EQ(errors[0].pointer, c.pointer) << c.text;
        EXPECT_NE(errors[0].reason.find(c.reason), std::string::npos) << errors[0].Message();
    }
    // Used without an owning object, only for its field list. Both field names are known and the
    // values are well formed for a scene, so it is the reference itself that makes the read fail.
    Everything everything;
    for (const char* text : {R"({"model": "template:Crate"})", R"({"object": "@/Somewhere"})"}) {
        errors.clear();
        EXPECT_FALSE(ReadDataFields(text, "x.json", [&](FieldVisitor& v) { everything.Fields(v); }, errors)) << text;
    }
}

TEST(SceneData, AMissingSceneFileIsAnErrorAndChangesNothing) {
    SceneFixture f;
    // An empty objects array is a valid scene, enough to have an active one whose name can be
    // checked afterwards.
    ASSERT_TRUE(f.Load(R"({"objects": []})", "Here"));
    EXPECT_FALSE(f.runtime.LoadSceneNow("NoSuchScene"));
    // A scene is asked for by name; one that contains a path is refused rather than followed.
    EXPECT_FALSE(f.runtime.LoadSceneNow("../scenes/SCENE_MAIN"));
    EXPECT_EQ(f.runtime.ActiveSceneName(), "Here");
    EXPECT_TRUE(f.log.Contains("Scene 'NoSuchScene' not found"));
}

TEST(SceneData, EveryShippedSceneLoads) {
    for (const std::string& name : SceneFixture().runtime.SceneList()) {
        // A new fixture for each scene keeps the error text of one from showing up under another.
        SceneFixture f;
        EXPECT_TRUE(f.runtime.LoadSceneNow(name)) << name << "\n" << f.ErrorText();
    }
}

}  // namespace

namespace {

// Builds a chain of single children with depth objects in it. Nested(2) gives {"objects":
// [{"name": "n", "children": [{"name": "n", "children": []}]}]}.
std::string Nested(int depth) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

TEST(SceneData, TreesNestUpTo256LevelsAndDeeperOnesAreRefused) {
    SceneFixture f;
    EXPECT_TRUE(f.runtime.LoadSceneFromText("Deep", Nested(256), "scenes/Deep.json")) << f.ErrorText();
    // 257 is the first depth past the limit. The huge depths must end in the same short refusal
    // instead of running out of stack or logging a line for each level.
    for (int depth : {257, 20000, 200000}) {
        f.log.Clear();
        EXPECT_FALSE(f.runtime.LoadSceneFromText("Deeper", Nested(depth), "scenes/Deeper.json")) << depth;
        const std::vector<std::string> errors = f.log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 2u) << depth;
        // The pointer in the message repeats "/children/0" for level after level, so only the
        // first 200 characters are printed on failure.
        EXPECT_NE(errors[0].find("nest deeper than 256 levels"), std::string::npos) << errors[0].substr(0, 200);
        EXPECT_EQ(errors[0].rfind("scenes/Deeper.json: /objects/0/children/0/children/0/", 0), 0u);
        EXPECT_EQ(f.runtime.ActiveSceneName(), "Deep");
    }
}

TEST(SceneData, AFileStartingWithAByteOrderMarkLoads) {
    SceneFixture f;
    // The three marker bytes stand in an ordinary literal because a raw string does not process
    // escapes; the compiler joins the two literals into one text.
    EXPECT_TRUE(f.runtime.LoadSceneFromText("Marked", "\xEF\xBB\xBF" R"({"objects": [{"name": "A"}]})",
                                            "scenes/Marked.json"))
        << f.ErrorText();
    EXPECT_NE(f.Find("/A"), nullptr);
}

}  // namespace

// Templates that each use the next one twice double at every level: forty of them would make
// 2^40 objects. The scene is refused while it is read, before the copy that passes the limit is
// made, with one line that names the chain of templates; nothing of it is left loaded.
TEST(SceneData, TemplatesThatMultiplyPastTheObjectLimitAreRefusedWithOneLine) {
    // The process id in the directory name keeps test runs that happen at the same time out of
    // each other's files.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("brindle-template-chain-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "templates");
    constexpr int kLast = 40;
    // T40 is a single object, and each earlier template is one object with two copies of the next:
    // T39 has 3, T38 has 7, and in general Tk has 2^(41-k) - 1.
    for (int i = 0; i <= kLast; ++i) {
        const std::string next = "T" + std::to_string(i + 1);
        std::ofstream(root / "templates" / ("T" + std::to_string(i) + ".json"))
            << (i == kLast ? std::string(R"({"objects": [{"name": "Leaf"}]})")
                           : R"({"objects": [{"name": "N", "children": [{"template": ")" + next +
                                 R"(", "name": "A"}, {"template": ")" + next + R"(", "name": "B"}]}]})");
    }
    {
        // The fixture reads its templates from the temporary directory. Its own block ends its
        // life before that directory is removed.
        SceneFixture f(1.0 / 60.0, root.string());
        EXPECT_FALSE(
            f.runtime.LoadSceneFromText("Bomb", R"({"objects": [{"template": "T0"}]})", "scenes/Bomb.json"));
        // Unlike the field faults above, passing the object limit logs one line in total, which
        // holds the scene's name, the limit and the chain. Otherwise each of the 25 outer
        // templates could add its own.
        ASSERT_EQ(f.log.Count(LogLevel::Error), 1u) << f.ErrorText();
        const std::string line = f.log.Texts(LogLevel::Error).front();
        EXPECT_NE(line.find("Scene 'Bomb' did not load"), std::string::npos) << line;
        EXPECT_NE(line.find("more than 50000 objects"), std::string::npos) << line;
        // 2^16 - 1 objects is the first level past the limit: T25, reached through T0 ... T24.
        EXPECT_NE(line.find("(templates: T0 > T1 > T2 > "), std::string::npos) << line;
        // The chain ends in the copy that was about to be made. T25 with its own object and one
        // T26 has 1 + 32767 = 32768; a second T26 would bring it to 65535, past 50000.
        EXPECT_NE(line.find("T24 > T25 > T26)"), std::string::npos) << line;
        // Nothing was loaded before in this fixture, so a refused scene leaves no active one at
        // all.
        EXPECT_EQ(f.runtime.ActiveScene(), nullptr);
        // The templates below the limit loaded and stay usable; none of them is past it.
        for (int i = 26; i <= kLast; ++i)
            EXPECT_LE(f.runtime.Templates().ObjectCount("T" + std::to_string(i)), kMaxExpandedObjects);
        EXPECT_EQ(f.runtime.Templates().ObjectCount("T26"), 32767u);
        EXPECT_EQ(f.runtime.Templates().ObjectCount("T25"), 0u) << "refused, so not kept";
    }
    std::filesystem::remove_all(root);
}

// The limit counts the objects a scene ends up with: its own and each template copy's.
TEST(SceneData, TheObjectLimitCountsEveryTemplateCopyAndItsOwnObjects) {
    // The sums around the limit of 50000 are 49 * 1000 + 1000 = 50000, which loads, then 50001 and
    // 51 * 1000 = 51000, which do not.
    struct Case {
        const char* name;
        int copies;      // of a 1000-object template
        int ownObjects;  // plain objects beside them
        bool loads;
    };
    const Case cases[] = {
        {"exactly at the limit", 49, 1000, true},
        {"one own object past it", 49, 1001, false},
        {"one copy past it", 51, 0, false},
    };
    // The root and its 999 children make the 1000 objects that the count is checked against before
    // any scene uses the template.
    std::string big = R"({"objects": [{"name": "Big", "children": [)";
    for (int i = 0; i < 999; ++i)
        big += std::string(i ? "," : "") + R"({"name": "c)" + std::to_string(i) + R"("})";
    big += "]}]}";
    for (const Case& c : cases) {
        SceneFixture f;
        std::vector<SceneDataError> errors;
        ASSERT_TRUE(f.runtime.Templates().AddFromText("Big", big, errors));
        ASSERT_EQ(f.runtime.Templates().ObjectCount("Big"), 1000u);
        std::string scene = R"({"objects": [)";
        for (int i = 0; i < c.copies; ++i)
            scene +=
                std::string(i ? "," : "") + R"({"template": "Big", "name": "b)" + std::to_string(i) + R"("})";
        // A comma is needed before the first plain object too when template copies precede it,
        // hence the test on copies as well as on i.
        for (int i = 0; i < c.ownObjects; ++i)
            scene += std::string(i || c.copies ? "," : "") + R"({"name": "o)" + std::to_string(i) + R"("})";
        scene += "]}";
        EXPECT_EQ(f.runtime.LoadSceneFromText("S", scene, "scenes/S.json"), c.loads) << c.name;
        EXPECT_EQ(f.log.Count(LogLevel::Error), c.loads ? 0u : 1u) << c.name << "\n" << f.ErrorText();
    }
}
