#pragma once
// The screen GUIs of the play scenes and the bare template screen. GUI_Animals and GUI_Colors
// show the performing thing's name in a caption: the events carry a literal key and the caption
// shows its literal in the language current at that moment.
#include <string>

#include "gui/GUI_Base.h"

class GameEvent_ShownAnimalName;
class GameEvent_HideAnimalName;
class GameEvent_ShownColorName;
class GameEvent_HideColorName;

namespace Platform {
class Animator;
class Text;
}  // namespace Platform

namespace Brindle::GUI {

// The caption shared by the two naming screens: "In" then the looked-up text on show, "Out" on
// hide (the text stays).
class GUI_NameCaption : public GUI_Base {
public:
    void Fields(Platform::FieldVisitor& v) override;

    // Editor-set: the caption's animation state machine (triggers "In" and "Out") and its label.
    Platform::Ref<Platform::Animator> animalNameAnimator;
    Platform::Ref<Platform::Text> animalName;

protected:
    GUI_NameCaption() = default;
    void ShowName(const std::string& key);
    void HideName();
};

class GUI_Animals : public GUI_NameCaption {
public:
    // Base Init, then listens for the animal's shown-name and hide-name events.
    void Init() override;
    void OnDestroy() override;  // stops listening

    void OnShowName(GameEvent_ShownAnimalName& e);
    void OnHideName(GameEvent_HideAnimalName& e);
};

class GUI_Colors : public GUI_NameCaption {
public:
    void Init() override;
    void OnDestroy() override;

    void OnShowName(GameEvent_ShownColorName& e);
    void OnHideName(GameEvent_HideColorName& e);
};

class GUI_Numbers : public GUI_Base {
public:
    void Init() override;
};

// The screen to copy for a new scene: the exit button only.
class GUI_ToCopy : public GUI_Base {
public:
    void Init() override;
};

}  // namespace Brindle::GUI
