// Scene objects, components, references, the frame order, destruction, templates and switching.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneData.h"
#include "support/SceneFixture.h"

using namespace Platform;
using TestSupport::SceneFixture;

namespace {
// The runtime builds components from scene text, so the tests cannot hand them a sink; this shared
// log takes their calls instead. Entries are "call:object" in the order the calls happen. A test
// clears it midway to look at the next frame alone.
std::vector<std::string> g_order;

// Records its platform calls, tagged with its object's name.
class Recorder : public Component {
public:
    std::string note;
    Ref<SceneObject> target;
    Ref<Recorder> peer;
    // The strings are the keys scene and template text uses, so "note": "root" in the JSON ends up
    // in note. The members themselves are what the tests read back.
    void Fields(FieldVisitor& v) override {
        v("note", note);
        v("target", target);
        v("peer", peer);
    }
    void OnCreate() override { g_order.push_back("create:" + Owner()->name); }
    void OnSceneStart() override { g_order.push_back("start:" + Owner()->name); }
    void OnFrame() override { g_order.push_back("frame:" + Owner()->name); }
    void OnDisable() override { g_order.push_back("disable:" + Owner()->name); }
    void OnDestroy() override { g_order.push_back("destroy:" + Owner()->name); }
};

// Creates a copy of a template during its first frame.
class Spawner : public Component {
public:
    TemplateRef model;
    void Fields(FieldVisitor& v) override { v("model", model); }
    void OnFrame() override {
        // OnFrame runs on every frame, so the flag keeps it to one copy. Passing Owner() puts the
        // copy under this object, which is why the test finds it at /Host/Pair.
        if (!spawned) Runtime::Current()->Instantiate(model, Owner());
        spawned = true;
    }
    bool spawned = false;
};
// Asks for a background switch in its first frame.
class BackgroundRequester : public Component {
public:
    // Serves as the guard against a second request and as the handle through which the test
    // watches the load.
    std::shared_ptr<SceneLoadOperation> op;
    void OnFrame() override {
        if (!op) op = Runtime::Current()->LoadSceneInBackground("scene_descarga");
    }
};
}  // namespace
// Scene text names these two types, as in "type": "Recorder". BackgroundRequester is added only
// from code, through AddComponent, and is not listed here.
BRINDLE_COMPONENT(Recorder)
BRINDLE_COMPONENT(Spawner)

namespace {

// Picks one kind of call out of the log, keeping its order and dropping the prefix: "create:A1"
// with "create:" gives "A1". The rfind at position 0 matches at the start of an entry only.
std::vector<std::string> Filter(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& s : g_order)
        if (s.rfind(prefix, 0) == 0) out.push_back(s.substr(prefix.size()));
    return out;
}

class SceneGraph : public ::testing::Test {
protected:
    // The log is a global and outlives each test's fixture, so calls from an earlier test would
    // otherwise show up in this one.
    void SetUp() override { g_order.clear(); }
    SceneFixture f;
};

// Two roots, three levels deep, with A2 inactive. Parents come before their children and siblings
// in text order, so creation runs A, A1, A1a, A2, B. Several tests depend on exactly this shape
// and on A2 being the only inactive object.
const char* kTree = R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder"}], "children": [
        {"name": "A1", "components": [{"type": "Recorder"}], "children": [
            {"name": "A1a", "components": [{"type": "Recorder"}]}]},
        {"name": "A2", "active": false, "components": [{"type": "Recorder"}]}]},
    {"name": "B", "components": [{"type": "Recorder"}]}
]})";

TEST_F(SceneGraph, CreateThenStartForEveryObjectThenFramesInCreationOrderForActiveOnes) {
    ASSERT_TRUE(f.Load(kTree));
    EXPECT_EQ(Filter("create:"), (std::vector<std::string>{"A", "A1", "A1a", "A2", "B"}));
    EXPECT_EQ(Filter("start:"), (std::vector<std::string>{"A", "A1", "A1a", "A2", "B"}));
    // A missing entry would make find return end(); the two list checks above already report that
    // case.
    auto lastCreate = std::find(g_order.begin(), g_order.end(), "create:B");
    auto firstStart = std::find(g_order.begin(), g_order.end(), "start:A");
    EXPECT_LT(lastCreate, firstStart) << "every object exists before the first start call";
    g_order.clear();
    f.Step();
    // A2 was created and started like the others, but being inactive it gets no frame call.
    EXPECT_EQ(Filter("frame:"), (std::vector<std::string>{"A", "A1", "A1a", "B"}));
}

TEST_F(SceneGraph, ComponentLookupInChildrenIsDepthFirstWithOrWithoutInactive) {
    ASSERT_TRUE(f.Load(kTree));
    SceneObject* a = f.Find("/A");
    std::vector<std::string> active, all;
    for (auto* r : a->GetComponentsInChildren<Recorder>()) active.push_back(r->Owner()->name);
    for (auto* r : a->GetComponentsInChildren<Recorder>(true)) all.push_back(r->Owner()->name);
    EXPECT_EQ(active, (std::vector<std::string>{"A", "A1", "A1a"}));
    EXPECT_EQ(all, (std::vector<std::string>{"A", "A1", "A1a", "A2"}));
    // The search includes the object it starts from, and the inactive rule applies to that one
    // too: A2 holds a Recorder, yet is skipped unless true is passed.
    EXPECT_EQ(f.Find("/A/A2")->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_NE(f.Find("/A/A2")->GetComponentInChildren<Recorder>(true), nullptr);
    // Five Recorders exist; the scene-wide search leaves out the one on inactive A2.
    EXPECT_EQ(f.runtime.ActiveScene()->FindComponents<Recorder>().size(), 4u);
    EXPECT_EQ(f.runtime.FindComponentInAllScenes<Recorder>()->Owner()->name, "A");
    EXPECT_EQ(f.Find("/A/A1/A1a")->Path(), "/A/A1/A1a");
}

TEST_F(SceneGraph, WorldTransformsComposeParentsAndInvertBack) {
    ASSERT_TRUE(f.Load(R"({"objects": [{"name": "P", "position": [10, 0], "rotation": 90, "scale": 2,
                                         "children": [{"name": "C", "position": [1, 0]}]}]})"));
    // The parent applies scale, then rotation, then position: (1, 0) doubles to (2, 0), turns by
    // 90 degrees to (0, 2) and moves to (10, 2).
    SceneObject* c = f.Find("/P/C");
    Vector3 p = c->Position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(c->Rotation().EulerAngles().z, 90, 1e-3);
    // SetPosition takes a world position, so the parent has to be undone to find the local one.
    // The world origin is (-10, 0) from P, turned back (0, 10), halved (0, 5).
    c->SetPosition({0, 0, 0});
    EXPECT_NEAR(c->Position().x, 0, 1e-4);
    EXPECT_NEAR(c->Position().y, 0, 1e-4);
    // On the way out (3, 4) becomes (6, 8), then (-8, 6), then (2, 6); the inverse has to undo the
    // same steps in reverse order.
    Vector3 back = f.Find("/P")->InverseTransformPoint(f.Find("/P")->TransformPoint({3, 4, 0}));
    EXPECT_NEAR(back.x, 3, 1e-4);
    EXPECT_NEAR(back.y, 4, 1e-4);
}

TEST_F(SceneGraph, DestroyIsDeferredToTheEndOfTheFrameAndChildrenGoFirst) {
    ASSERT_TRUE(f.Load(kTree));
    // Both refs are taken before the destroy: one to the object named in the call, one to a
    // component two levels below it, which must go null as well.
    Ref<SceneObject> a(f.Find("/A"));
    Ref<Recorder> leaf(f.Get<Recorder>("/A/A1/A1a"));
    f.runtime.Destroy(a.Get());
    EXPECT_TRUE(a) << "still alive until the flush";
    EXPECT_TRUE(a->IsDestroyPending());
    g_order.clear();
    f.Step();
    EXPECT_EQ(Filter("frame:"), (std::vector<std::string>{"B"})) << "a flagged object gets no frame call";
    // Children go before their parent and siblings in order, so a component can still reach its
    // owner's parent in OnDestroy. A2 is destroyed too, but has no disable call because it was
    // never active.
    EXPECT_EQ(Filter("destroy:"), (std::vector<std::string>{"A1a", "A1", "A2", "A"}));
    EXPECT_EQ(Filter("disable:"), (std::vector<std::string>{"A1a", "A1", "A"})) << "only those that were enabled";
    EXPECT_FALSE(a);
    EXPECT_TRUE(a == nullptr);
    EXPECT_FALSE(leaf);
}

TEST_F(SceneGraph, ADeadRefStaysNullWhenItsSlotIsReused) {
    ASSERT_TRUE(f.Load(kTree));
    Ref<Recorder> b(f.Get<Recorder>("/B"));
    f.runtime.Destroy(b->Owner());
    f.Step();
    // Eight new objects with Recorders give the freed slot ample chance to be taken again. The old
    // ref must not start pointing at one of them.
    for (int i = 0; i < 8; ++i) f.Find("/A")->AddChild("filler" + std::to_string(i))->AddComponent<Recorder>();
    EXPECT_FALSE(b);
    EXPECT_EQ(b.Get(), nullptr);
}

TEST_F(SceneGraph, ActivationCallsOnDisableAndStopsFrameCalls) {
    ASSERT_TRUE(f.Load(kTree));
    f.Find("/A/A1")->SetActive(false);
    // No Step lies between, so SetActive makes these calls itself. The parent comes first here,
    // the reverse of the order in destruction.
    EXPECT_EQ(Filter("disable:"), (std::vector<std::string>{"A1", "A1a"}));
    g_order.clear();
    f.Step();
    EXPECT_EQ(Filter("frame:"), (std::vector<std::string>{"A", "B"}));
    // Switching A1 off makes A1a inactive through its parent while A1a's own flag stays set.
    EXPECT_FALSE(f.Find("/A/A1/A1a")->ActiveInHierarchy());
    EXPECT_TRUE(f.Find("/A/A1/A1a")->ActiveSelf());
}

TEST_F(SceneGraph, ATemplateCopyRemapsInnerReferencesAndRunsFromTheNextFrame) {
    std::vector<SceneDataError> errors;
    // "@/Pair/Inner" refers to an object by its path, and the ":Recorder" suffix to that component
    // on it. Both paths are written from the template's root, whereas the copy will live under
    // /Host.
    ASSERT_TRUE(f.runtime.Templates().AddFromText("Pair", R"({"objects": [
        {"name": "Pair", "components": [{"type": "Recorder", "note": "root", "target": "@/Pair/Inner", "peer": "@/Pair/Inner:Recorder"}],
         "children": [{"name": "Inner", "components": [{"type": "Recorder", "note": "inner"}]}]}]})",
                                                  errors))
        << (errors.empty() ? "" : errors[0].Message());
    ASSERT_TRUE(f.Load(R"({"objects": [{"name": "Host", "components": [{"type": "Spawner", "model": "template:Pair"}]}]})"));
    g_order.clear();
    f.Step();  // spawns during OnFrame
    // OnCreate runs within the spawning frame, while OnStart's counterpart OnSceneStart waits for
    // the next one, just before the first frame calls.
    EXPECT_EQ(Filter("create:"), (std::vector<std::string>{"Pair", "Inner"}));
    EXPECT_TRUE(Filter("frame:").empty()) << "created during a frame: first frame call in the next one";
    SceneObject* pair = f.Find("/Host/Pair");
    ASSERT_NE(pair, nullptr);
    auto* root = pair->GetComponent<Recorder>();
    EXPECT_EQ(root->note, "root");
    EXPECT_EQ(root->target.Get(), f.Find("/Host/Pair/Inner")) << "reference into the copy, not the template";
    EXPECT_EQ(root->peer.Get(), f.Get<Recorder>("/Host/Pair/Inner"));
    g_order.clear();
    f.Step();
    EXPECT_EQ(Filter("start:"), (std::vector<std::string>{"Pair", "Inner"}));
    EXPECT_EQ(Filter("frame:"), (std::vector<std::string>{"Pair", "Inner"}));
}

TEST_F(SceneGraph, PersistentObjectsSurviveASwitchAndTheRestIsDestroyed) {
    ASSERT_TRUE(f.Load(kTree));
    // Only B is marked, so A serves as the control: the same switch has to destroy it.
    f.runtime.MarkPersistent(f.Find("/B"));
    Ref<Recorder> b(f.Get<Recorder>("/B"));
    Ref<Recorder> a(f.Get<Recorder>("/A"));
    ASSERT_TRUE(f.Load(R"({"objects": [{"name": "C"}]})", "Next"));
    EXPECT_TRUE(b);
    EXPECT_FALSE(a);
    EXPECT_EQ(f.runtime.ActiveSceneName(), "Next");
    // The switch loaded one scene but two are listed, so code walking the loaded scenes must not
    // expect the active one alone.
    EXPECT_EQ(f.runtime.LoadedScenes().size(), 2u);
}

TEST_F(SceneGraph, AnImmediateSwitchHappensAtTheEndOfTheFrameAndABackgroundOneOnALaterFrame) {
    // This test needs real scene files, so it uses a second fixture that reads the asset folder
    // and steps at 60 frames a second.
    SceneFixture g{1.0 / 60, BRINDLE_ASSETS};
    ASSERT_TRUE(g.runtime.LoadSceneNow("scene_descarga"));
    g.runtime.LoadScene("SCENE_ANIMALS");
    // LoadScene only records the request. The old scene stays active until the Step below ends.
    EXPECT_EQ(g.runtime.ActiveSceneName(), "scene_descarga");
    g.Step();
    EXPECT_EQ(g.runtime.ActiveSceneName(), "SCENE_ANIMALS");

    // Requested during a frame: that frame ends in the old scene, a later one in the new.
    auto* requester = g.Find("/GameController")->AddComponent<BackgroundRequester>();
    g.Step();  // the requester's first frame call
    ASSERT_TRUE(requester->op);
    // The switch destroys the old scene's objects, so requester must not be read after it. The
    // copied shared_ptr keeps the operation readable.
    auto op = requester->op;
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(g.runtime.ActiveSceneName(), "SCENE_ANIMALS");
    g.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(g.runtime.ActiveSceneName(), "scene_descarga");
}

TEST_F(SceneGraph, RealDeltaIsClampedAndGameDeltaScaled) {
    Runtime& rt = f.runtime;
    // Without a fixed delta, Step uses the seconds it is given. The 5 s passed below are cut to a
    // third of a second, so one long stall cannot make a huge jump.
    rt.SetFixedDelta(std::nullopt);
    ASSERT_TRUE(f.Load(R"({"objects": []})"));
    rt.Step(5.0);
    EXPECT_FLOAT_EQ(rt.Clock().unscaledDelta, 1.0f / 3.0f);
    Time::SetTimeScale(0.5f);
    rt.Step(0.1);
    // The scale touches deltaTime only: 0.1 s at half speed is 0.05 s.
    EXPECT_FLOAT_EQ(rt.Clock().deltaTime, 0.05f);
    rt.SetFixedDelta(0.25);
    // A fixed delta replaces the argument altogether: 123 is ignored, the unscaled delta is 0.25
    // and the scale of 0.5 still halves it to 0.125.
    rt.Step(123);
    EXPECT_FLOAT_EQ(rt.Clock().unscaledDelta, 0.25f);
    EXPECT_FLOAT_EQ(rt.Clock().deltaTime, 0.125f);
}

}  // namespace
