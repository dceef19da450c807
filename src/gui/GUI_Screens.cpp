/*
 * Shows and hides a name caption on two play screens in answer to events, and sets up two plain
 * screens with the base Init alone. Each naming screen listens for its own pair of events from
 * Init until OnDestroy and hands the key an event carries to the shared ShowName, which translates
 * it. What is shown between events is kept by the animator and the label, not by the screens.
 */
#include "gui/GUI_Screens.h"

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "locale/LocaleManager.h"
#include "platform/anim/Animator.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Graphic.h"

BRINDLE_COMPONENT_NAMED(Brindle::GUI::GUI_Animals, "GUI_Animals")
BRINDLE_COMPONENT_NAMED(Brindle::GUI::GUI_Colors, "GUI_Colors")
BRINDLE_COMPONENT_NAMED(Brindle::GUI::GUI_Numbers, "GUI_Numbers")
BRINDLE_COMPONENT_NAMED(Brindle::GUI::GUI_ToCopy, "GUI_ToCopy")

namespace Brindle::GUI {

void GUI_NameCaption::Fields(Platform::FieldVisitor& v) {
    GUI_Base::Fields(v);
    v("animalNameAnimator", animalNameAnimator);
    v("animalName", animalName);
}

void GUI_NameCaption::ShowName(const std::string& key) {
    // Animator and label are checked separately, so a caption that lacks one of them still works
    // with the other.
    if (Platform::Animator* animator = animalNameAnimator.Get()) animator->SetTrigger("In");
    if (Platform::Text* label = animalName.Get()) label->text = LocaleManager::GetLiteral(key);
}

void GUI_NameCaption::HideName() {
    if (Platform::Animator* animator = animalNameAnimator.Get()) animator->SetTrigger("Out");
}

// ---- GUI_Animals ----

void GUI_Animals::Init() {
    GUI_Base::Init();
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_ShownAnimalName>::Bind(this, &GUI_Animals::OnShowName));
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_HideAnimalName>::Bind(this, &GUI_Animals::OnHideName));
}

void GUI_Animals::OnDestroy() {
    // The delegate is bound afresh, so it must name the same object and method as in Init to match
    // the listener added there. A listener left behind would still point at this object after its
    // destruction.
    EventManager::RemoveListener(EventManager::EventDelegate<GameEvent_ShownAnimalName>::Bind(this, &GUI_Animals::OnShowName));
    EventManager::RemoveListener(EventManager::EventDelegate<GameEvent_HideAnimalName>::Bind(this, &GUI_Animals::OnHideName));
}

void GUI_Animals::OnShowName(GameEvent_ShownAnimalName& e) { ShowName(e.animalName); }
void GUI_Animals::OnHideName(GameEvent_HideAnimalName&) { HideName(); }

// ---- GUI_Colors ----

void GUI_Colors::Init() {
    GUI_Base::Init();
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_ShownColorName>::Bind(this, &GUI_Colors::OnShowName));
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_HideColorName>::Bind(this, &GUI_Colors::OnHideName));
}

void GUI_Colors::OnDestroy() {
    // Mirrors Init pair for pair: an event added there needs its removal here.
    EventManager::RemoveListener(EventManager::EventDelegate<GameEvent_ShownColorName>::Bind(this, &GUI_Colors::OnShowName));
    EventManager::RemoveListener(EventManager::EventDelegate<GameEvent_HideColorName>::Bind(this, &GUI_Colors::OnHideName));
}

void GUI_Colors::OnShowName(GameEvent_ShownColorName& e) { ShowName(e.colorName); }
void GUI_Colors::OnHideName(GameEvent_HideColorName&) { HideName(); }

// ---- the screens without captions ----

void GUI_Numbers::Init() { GUI_Base::Init(); }
void GUI_ToCopy::Init() { GUI_Base::Init(); }

}  // namespace Brindle::GUI
