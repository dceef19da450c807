#pragma once
// The gate for grown-ups: it stands before everything that leaves the game or reaches a parent's
// business (the review page, the video channel, the share link, the settings). It asks a
// question a reading adult answers in a few seconds and a small child cannot: "Tap the number
// fifty-four", the number written in words in the current language, with three big buttons
// showing numbers in digits. The right button passes; a wrong one, the back button or the back
// key closes the gate and opens nothing. Every opening asks a new random question.
//
// Lives beside the dialogs (one per scene, reached through GUIController::ShowParentGate). Unlike
// a dialog it leaves game time running: the television cursor moves in game time, and a parent
// on a television must be able to reach the numbers.
#include <array>
#include <string>

#include "gui/GUIController.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"

namespace Platform {
class SceneObject;
class Text;
class Button;
}  // namespace Platform

namespace Brindle::GUI {

class ParentGate : public Platform::Component {
public:
    // The numbers the question may ask for; each has its words under "parent_gate_number_<n>" in
    // every language of the locale table.
    static constexpr std::array<int, 8> kNumbers = {23, 38, 45, 54, 67, 72, 86, 91};
    // The two other choices are drawn from [kChoiceMin, kChoiceMax], distinct from the answer and
    // from each other.
    static constexpr int kChoiceMin = 20;
    static constexpr int kChoiceMax = 99;
    static constexpr int kChoices = 3;

    struct Question {
        int answer = 0;
        std::array<int, kChoices> choices{};  // the answer is one of them, at a random place
        // The locale key of the answer's words.
        std::string NumberKey() const { return "parent_gate_number_" + std::to_string(answer); }
    };
    // A new question from the process's random generator.
    static Question MakeQuestion();
    // The question text in the current language ("parent_gate_question" with [number]).
    static std::string QuestionText(const Question& question);

    void Fields(Platform::FieldVisitor& v) override;
    // Called by the dialogs' Init: wires the buttons and closes the gate.
    void Init();

    // Opens the gate with a new question; `onPassed` runs (with true) only when the right number
    // is tapped, after the gate has closed. Replaces the callback of a gate already open.
    void Show(AnswerCallback onPassed);
    // Choice buttons 0..2.
    void OnChoice(int index);
    // The back button and the back key: closes, opens nothing.
    void OnBack();

    bool IsOpen() const;
    const Question& Current() const { return question_; }

    // Editor-set.
    Platform::Ref<Platform::SceneObject> gate_panel;
    Platform::Ref<Platform::Text> gate_text;
    Platform::Ref<Platform::Button> gate_button0;
    Platform::Ref<Platform::Button> gate_button1;
    Platform::Ref<Platform::Button> gate_button2;
    Platform::Ref<Platform::Text> gate_label0;
    Platform::Ref<Platform::Text> gate_label1;
    Platform::Ref<Platform::Text> gate_label2;
    Platform::Ref<Platform::Button> gate_buttonBack;

private:
    void Close();
    Question question_;
    AnswerCallback onPassed_;
};

}  // namespace Brindle::GUI
