#pragma once
// The recording driver: makes the current play scene play itself for the whole run.
//
// It sits in the persistent scene (Install) and looks at the active scene every frame. Once the
// scene's controller has been initialized, it
//   1. builds a RecordVideoDirector object in the active scene (so it lives and ends with the
//      scene), with its UIRecordVideo and the main camera as tempCamera,
//   2. has the screen GUI hide its exit button (PrepareForRecordScene),
//   3. creates the scene's rule, calls InitData, and runs Play() as a sequence on the director.
// The Numbers scene counts by itself first, and its numbers hide until they are presented, so
// there step 3 waits for the end of that first performance (GameEvent_NumbersResetVisibility),
// when every number is showing: the driver, listening after the numbers did, takes the snapshot
// inside that event's delivery, and, as the rule's own listener joins too late to hear this one
// event, hands it to the rule itself; the bounces then begin at once.
// A scene without a rule (the main menu, the loading scene) is left alone. After a scene switch
// the next play scene gets a director and a rule of its own.
#include <memory>
#include <string>

#include "capture/RecordVideoDirector.h"
#include "capture/RecordVideo_SceneRules.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Platform {
class Runtime;
}

class EventManager;
class GameEvent_NumbersResetVisibility;

class RecordVideoDriver : public Platform::Component {
public:
    // Builds the driver on an object of the runtime's persistent scene.
    static RecordVideoDriver* Install(Platform::Runtime& runtime);
    // The rule that plays a scene, by scene name (SCENE_ANIMALS, ...); null for other scenes.
    static std::unique_ptr<RecordVideo_SceneRules> RuleFor(const std::string& sceneName);
    static bool IsPlayScene(const std::string& sceneName);

    void OnFrame() override;
    void OnDestroy() override;
    // Listener (Numbers scene, until the first end): starts the rule and hands it the event.
    void OnFirstNumbersEnd(GameEvent_NumbersResetVisibility& e);

    // The current scene's director and rule (null before they are made).
    RecordVideoDirector* Director() const { return director_.Get(); }
    RecordVideo_SceneRules* Rule() const { return director_ ? rule_.get() : nullptr; }
    // Whether the rule has taken its snapshot and plays.
    bool Playing() const { return director_ && playing_; }

private:
    bool SceneReady(const std::string& sceneName) const;
    void Begin(const std::string& sceneName);
    void StartRule();
    void StopWaiting();

    std::unique_ptr<RecordVideo_SceneRules> rule_;
    Platform::Ref<RecordVideoDirector> director_;
    std::string directedScene_;
    bool playing_ = false;
    Platform::Ref<EventManager> waitingOn_;  // the bus the driver listens on for the first end
};
