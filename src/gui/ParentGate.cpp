#include "gui/ParentGate.h"

#include <algorithm>
#include <memory>

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "locale/LocaleManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/ui/EventSystem.h"
#include "platform/base/Random.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

BRINDLE_COMPONENT_NAMED(Brindle::GUI::ParentGate, "ParentGate")

namespace Brindle::GUI {

namespace {
void PlaySound(const char* name) { EventManager::TriggerEvent(std::make_shared<GameEvent_PlaySoundClip>(name)); }
}  // namespace

ParentGate::Question ParentGate::MakeQuestion() {
    Question q;
    q.answer = kNumbers[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(kNumbers.size())))];
    const int place = Platform::Random::Range(0, kChoices);
    q.choices[static_cast<size_t>(place)] = q.answer;
    for (int i = 0; i < kChoices; ++i) {
        if (i == place) continue;
        int n;
        do {
            n = Platform::Random::Range(kChoiceMin, kChoiceMax + 1);
        } while (std::find(q.choices.begin(), q.choices.end(), n) != q.choices.end());
        q.choices[static_cast<size_t>(i)] = n;
    }
    return q;
}

std::string ParentGate::QuestionText(const Question& question) {
    return LocaleManager::GetLiteral("parent_gate_question", "number", LocaleManager::GetLiteral(question.NumberKey()));
}

void ParentGate::Fields(Platform::FieldVisitor& v) {
    v("gate_panel", gate_panel);
    v("gate_text", gate_text);
    v("gate_button0", gate_button0);
    v("gate_button1", gate_button1);
    v("gate_button2", gate_button2);
    v("gate_label0", gate_label0);
    v("gate_label1", gate_label1);
    v("gate_label2", gate_label2);
    v("gate_buttonBack", gate_buttonBack);
}

void ParentGate::Init() {
    Platform::Ref<Platform::Button>* buttons[] = {&gate_button0, &gate_button1, &gate_button2};
    for (int i = 0; i < kChoices; ++i) {
        if (Platform::Button* b = buttons[i]->Get())
            b->onClick.AddListener([this, i] { OnChoice(i); });
        else
            Platform::Debug::LogError("ParentGate: gate_button" + std::to_string(i) + " is not set");
    }
    if (Platform::Button* back = gate_buttonBack.Get())
        back->onClick.AddListener([this] { OnBack(); });
    else
        Platform::Debug::LogError("ParentGate: gate_buttonBack is not set");
    if (!gate_panel) Platform::Debug::LogError("ParentGate: gate_panel is not set");
    if (Platform::SceneObject* panel = gate_panel.Get()) panel->SetActive(false);
}

void ParentGate::Show(AnswerCallback onPassed) {
    onPassed_ = std::move(onPassed);
    question_ = MakeQuestion();
    if (Platform::Text* t = gate_text.Get()) t->text = QuestionText(question_);
    Platform::Ref<Platform::Text>* labels[] = {&gate_label0, &gate_label1, &gate_label2};
    for (int i = 0; i < kChoices; ++i)
        if (Platform::Text* t = labels[i]->Get()) t->text = std::to_string(question_.choices[static_cast<size_t>(i)]);
    if (Platform::SceneObject* panel = gate_panel.Get()) panel->SetActive(true);
    PlaySound("sound_open_panel");
}

void ParentGate::Close() {
    if (Platform::SceneObject* panel = gate_panel.Get()) panel->SetActive(false);
}

void ParentGate::OnChoice(int index) {
    if (!IsOpen() || index < 0 || index >= kChoices) return;
    const bool passed = question_.choices[static_cast<size_t>(index)] == question_.answer;
    // As for any dialog's answer: the rest of a double tap reaches nothing behind the gate.
    if (Platform::EventSystem* events = Platform::EventSystem::Current()) events->IgnorePressesFor(0.3);
    Close();
    // Taken before the call: the callback may open the gate again.
    AnswerCallback callback = passed ? std::move(onPassed_) : nullptr;
    onPassed_ = nullptr;
    if (callback) callback(true);
    PlaySound("sound_button");
}

void ParentGate::OnBack() {
    if (!IsOpen()) return;
    Close();
    onPassed_ = nullptr;
    PlaySound("sound_button");
}

bool ParentGate::IsOpen() const {
    const Platform::SceneObject* panel = gate_panel.Get();
    return panel && panel->ActiveSelf();
}

}  // namespace Brindle::GUI
