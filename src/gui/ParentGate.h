#pragma once
// The gate for grown-ups: it stands before everything that leaves the game or reaches a parent's
// business (the review page, the video channel, the share link, the settings, quitting). It asks
// for two numbers written in words in the current language ("Type fifty-four, then
// twenty-three"), to be typed on a keypad of the ten digits: four taps for a reading adult, while
// a small child tapping at random almost never gets all four digits right.
//
// Every digit is checked as it is typed: a wrong one counts as a wrong answer and the entry
// starts over. After kWrongBeforeLock wrong answers in a row (openings in between do not reset
// the count, only a pass does) the gate closes and does not open again for kLockSeconds of real
// time, and the count starts again; the count and the lock hold for the whole run, across scene
// switches. The back button
// and the back key close the gate and open nothing. Every opening asks a new random question.
//
// Lives beside the dialogs (one per scene, reached through GUIController::ShowParentGate). Unlike
// a dialog it leaves game time running: the television cursor moves in game time, and a parent
// on a television must be able to reach the keys.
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
    // every language of the locale table, with no-break spaces between words so that a line
    // never breaks inside a number.
    static constexpr int kFirstNumber = 21;
    static constexpr int kLastNumber = 99;
    // Numbers asked per question (distinct), and so digits to type.
    static constexpr int kNumbersAsked = 2;
    static constexpr int kDigits = 2 * kNumbersAsked;
    static constexpr int kWrongBeforeLock = 3;
    static constexpr double kLockSeconds = 30.0;

    struct Question {
        std::array<int, kNumbersAsked> numbers{};
        // What is to be typed: the numbers' digits in order ("5423").
        std::string Digits() const;
    };
    // The locale key of a number's words.
    static std::string NumberKey(int number) { return "parent_gate_number_" + std::to_string(number); }
    // A new question from the process's random generator.
    static Question MakeQuestion();
    // The question text in the current language ("parent_gate_question" with [first] and
    // [second] replaced by the numbers' words, each made whole by WholeWords).
    static std::string QuestionText(const Question& question);
    // Words that a line never breaks inside: each space becomes a no-break space and each hyphen
    // is followed by a word joiner (U+2060), which draws nothing.
    static std::string WholeWords(std::string words);

    void Fields(Platform::FieldVisitor& v) override;
    // Called by the dialogs' Init: wires the keys and closes the gate.
    void Init();

    // Opens the gate with a new question; `onPassed` runs (with true) only when all the digits are
    // typed right, after the gate has closed. Replaces the callback of a gate already open. While
    // the gate is locked it does not open and the callback is dropped. Speaks its title (who it is
    // for; never the numbers), and closing stops the voice.
    void Show(AnswerCallback onPassed);
    // The key of `digit` (0..9).
    void OnKey(int digit);
    // The back button and the back key: closes, opens nothing.
    void OnBack();

    bool IsOpen() const;
    // Closed after too many wrong answers, and for how many more seconds of real time.
    static bool IsLocked();
    static double LockSecondsLeft();
    // Wrong answers since the last pass.
    static int WrongInARow() { return wrongInARow_; }
    // Forgets the wrong answers and the lock (a fresh run; tests).
    static void ResetMistakes();

    const Question& Current() const { return question_; }
    // The digits typed so far in this attempt.
    const std::string& Typed() const { return typed_; }
    // The entry as shown: the typed digits, a "_" for each still to come, the numbers apart.
    std::string EntryText() const;

    // Editor-set.
    Platform::Ref<Platform::SceneObject> gate_panel;
    Platform::Ref<Platform::Text> gate_text;
    Platform::Ref<Platform::Text> gate_entry;
    std::array<Platform::Ref<Platform::Button>, 10> gate_keys;  // "gate_key0" .. "gate_key9"
    Platform::Ref<Platform::Button> gate_buttonBack;

  private:
    void Close();
    void ShowEntry();
    Question question_;
    std::string typed_;
    AnswerCallback onPassed_;
    static inline int wrongInARow_ = 0;
    static inline double lockedUntil_ = -1.0;  // real time; below 0 when never locked
};

}  // namespace Brindle::GUI
