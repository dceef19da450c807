/*
 * Asks for two numbers given in words and runs a callback once their digits are typed. Init must
 * come first, since it wires the buttons; Show then stores the callback, a fresh question and an
 * empty entry, and each tap goes to OnKey, which refuses it, takes it, locks the gate or passes.
 * Every way out goes through Close. Question, entry and callback belong to the object, while the
 * mistake count and the lock are static and outlast it.
 */
#include "gui/ParentGate.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "gui/GUIController.h"
#include "locale/LocaleManager.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

BRINDLE_COMPONENT_NAMED(Brindle::GUI::ParentGate, "ParentGate")

namespace Brindle::GUI {

namespace {
// The sound is requested by an event, so the gate needs no reference to whatever plays it.
void PlaySound(const char* name) {
    EventManager::TriggerEvent(std::make_shared<GameEvent_PlaySoundClip>(name));
}

// As for any dialog's answer: the rest of a double tap reaches nothing behind the gate.
void IgnoreTheRestOfTheTap() {
    if (Platform::EventSystem* events = Platform::EventSystem::Current()) events->IgnorePressesFor(0.3);
}

void ReplaceAll(std::string& text, const std::string& label, const std::string& value) {
    // The search goes on behind the inserted value, so a value that contained the label would not
    // be replaced again without end.
    for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + value.size()))
        text.replace(at, label.size(), value);
}
}  // namespace

// The numbers are joined without padding. This gives exactly kDigits characters because every
// number from 21 to 99 has two digits.
std::string ParentGate::Question::Digits() const {
    std::string out;
    for (int n : numbers) out += std::to_string(n);
    return out;
}

ParentGate::Question ParentGate::MakeQuestion() {
    Question q;
    for (size_t i = 0; i < q.numbers.size(); ++i) {
        int n;
        // A number already in the question is drawn again: after 54, a second 54 is dropped and 23
        // is kept. Only the first i entries are searched, as the later ones are not filled yet.
        do {
            n = Platform::Random::Range(kFirstNumber, kLastNumber + 1);
        } while (std::find(q.numbers.begin(), q.numbers.begin() + static_cast<std::ptrdiff_t>(i), n) !=
                 q.numbers.begin() + static_cast<std::ptrdiff_t>(i));
        q.numbers[i] = n;
    }
    return q;
}

std::string ParentGate::QuestionText(const Question& question) {
    std::string text = LocaleManager::GetLiteral("parent_gate_question");
    // Only the number's words are made unbreakable, before they go in, so the sentence around them
    // can still wrap.
    ReplaceAll(text, "[first]", WholeWords(LocaleManager::GetLiteral(NumberKey(question.numbers[0]))));
    ReplaceAll(text, "[second]", WholeWords(LocaleManager::GetLiteral(NumberKey(question.numbers[1]))));
    return text;
}

std::string ParentGate::WholeWords(std::string words) {
    std::string out;
    out.reserve(words.size());
    // Working byte by byte suits UTF-8, where the bytes for space and hyphen never occur inside a
    // longer character. Both replacements take several bytes, so the result can outgrow the
    // reserved size.
    for (char c : words) {
        if (c == ' ')
            out += "\u00A0";
        else if (c == '-')
            out += "-\u2060";
        else
            out += c;
    }
    return out;
}

void ParentGate::Fields(Platform::FieldVisitor& v) {
    v("gate_panel", gate_panel);
    v("gate_text", gate_text);
    v("gate_entry", gate_entry);
    static const char* const kKeyFields[] = {"gate_key0", "gate_key1", "gate_key2", "gate_key3", "gate_key4",
                                             "gate_key5", "gate_key6", "gate_key7", "gate_key8", "gate_key9"};
    // Names and keys are paired by index, and that index is also the digit the key types. The
    // assert stops the build when the two lists differ in length.
    static_assert(std::size(kKeyFields) == std::tuple_size_v<decltype(gate_keys)>);
    for (size_t d = 0; d < gate_keys.size(); ++d) v(kKeyFields[d], gate_keys[d]);
    v("gate_buttonBack", gate_buttonBack);
}

void ParentGate::Init() {
    // Meant to run once per object: a second call would add a second set of listeners, and one tap
    // would then count as two. An unset key is logged and the others still work.
    for (size_t d = 0; d < gate_keys.size(); ++d) {
        if (Platform::Button* b = gate_keys[d].Get())
            b->onClick.AddListener([this, d] { OnKey(static_cast<int>(d)); });
        else
            Platform::Debug::LogError("ParentGate: gate_key" + std::to_string(d) + " is not set");
    }
    if (Platform::Button* back = gate_buttonBack.Get())
        back->onClick.AddListener([this] { OnBack(); });
    else
        Platform::Debug::LogError("ParentGate: gate_buttonBack is not set");
    // With no panel IsOpen is false at all times, so every key is ignored and the gate cannot be
    // passed.
    if (!gate_panel) Platform::Debug::LogError("ParentGate: gate_panel is not set");
    Close();
}

bool ParentGate::IsLocked() {
    return LockSecondsLeft() > 0;
}

double ParentGate::LockSecondsLeft() {
    if (lockedUntil_ < 0) return 0;
    // Never more than a whole lock, should the clock have started again.
    return std::clamp(lockedUntil_ - Platform::Time::RealTime(), 0.0, kLockSeconds);
}

void ParentGate::ResetMistakes() {
    wrongInARow_ = 0;
    lockedUntil_ = -1.0;
}

void ParentGate::Show(AnswerCallback onPassed) {
    if (IsLocked()) {
        onPassed_ = nullptr;
        // Rounded up, so 12.2 seconds left reads 13 and a lock still running never reads 0.
        Platform::Debug::Log("ParentGate: closed after " + std::to_string(kWrongBeforeLock) +
                             " wrong answers; it opens again in " +
                             std::to_string(static_cast<int>(std::ceil(LockSecondsLeft()))) + " s");
        return;
    }
    onPassed_ = std::move(onPassed);
    question_ = MakeQuestion();
    typed_.clear();
    if (Platform::Text* t = gate_text.Get()) t->text = QuestionText(question_);
    ShowEntry();
    if (Platform::SceneObject* panel = gate_panel.Get()) panel->SetActive(true);
    PlaySound("sound_open_panel");
    // The voice says who the gate is for, never its numbers: heard, they would answer it.
    SpeakQuestion("parent_gate_title");
}

std::string ParentGate::EntryText() const {
    std::string out;
    for (int i = 0; i < kDigits; ++i) {
        // A wide gap goes before each even position after the first, which is where a new number
        // starts. With "54" typed the entry reads "5 4   _ _".
        if (i > 0) out += i % 2 == 0 ? "   " : " ";
        out += i < static_cast<int>(typed_.size()) ? typed_[static_cast<size_t>(i)] : '_';
    }
    return out;
}

void ParentGate::ShowEntry() {
    if (Platform::Text* t = gate_entry.Get()) t->text = EntryText();
}

// Leaves onPassed_ alone: each caller decides whether the callback is dropped or run. It also runs
// from Init, before any question was asked.
void ParentGate::Close() {
    if (Platform::SceneObject* panel = gate_panel.Get()) panel->SetActive(false);
    SpeakQuestion("");
    // A closed gate asks nothing: no stale question stays readable on its labels.
    if (Platform::Text* t = gate_text.Get()) t->text.clear();
    typed_.clear();
    ShowEntry();
}

void ParentGate::OnKey(int digit) {
    if (!IsOpen() || digit < 0 || digit > 9) return;
    const std::string expected = question_.Digits();
    // The index stays in range because a complete entry closes the gate, and that empties typed_.
    // For "5423" with "54" typed, only 2 is accepted next; a 7 empties the entry.
    if (expected[typed_.size()] != static_cast<char>('0' + digit)) {
        ++wrongInARow_;
        typed_.clear();
        if (wrongInARow_ >= kWrongBeforeLock) {
            // The count starts again once the lock runs out.
            wrongInARow_ = 0;
            lockedUntil_ = Platform::Time::RealTime() + kLockSeconds;
            IgnoreTheRestOfTheTap();
            Close();
            onPassed_ = nullptr;
        }
        ShowEntry();
        PlaySound("sound_button");
        return;
    }
    typed_.push_back(static_cast<char>('0' + digit));
    if (typed_.size() < expected.size()) {
        ShowEntry();
        PlaySound("sound_button");
        return;
    }
    wrongInARow_ = 0;
    // Comes before the callback, which may put something new under the finger that is still
    // tapping.
    IgnoreTheRestOfTheTap();
    Close();
    // Taken before the call: the callback may open the gate again.
    AnswerCallback callback = std::move(onPassed_);
    onPassed_ = nullptr;
    // By now the callback may have changed this gate, so what follows uses none of its members.
    if (callback) callback(true);
    PlaySound("sound_button");
}

// The mistake count is kept, so closing and opening again does not win extra tries. The callback
// is dropped without being called, not called with false.
void ParentGate::OnBack() {
    if (!IsOpen()) return;
    Close();
    onPassed_ = nullptr;
    PlaySound("sound_button");
}

// The panel's active flag is the only record of being open, so there is no second state to keep in
// step.
bool ParentGate::IsOpen() const {
    const Platform::SceneObject* panel = gate_panel.Get();
    return panel && panel->ActiveSelf();
}

}  // namespace Brindle::GUI
