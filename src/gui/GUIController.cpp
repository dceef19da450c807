/*
 * Runs the dialogs that lie over a screen (a confirmation, an alert and the parent gate) and
 * decides who gets the back key. Init must run first: it finds the screen's GUI, connects the
 * buttons and hides the panels. Showing a confirmation or an alert stops game time, stores the
 * caller's callback and activates the panel; the answer undoes this and then runs the callback.
 * OnFrame watches for the back key and passes it to the first open dialog, or to the screen when
 * none is open.
 */
#include "gui/GUIController.h"

#include <memory>

#include "core/EventManager.h"
#include "core/GUI_Loading.h"
#include "core/GameEvents.h"
#include "gui/GUI_Base.h"
#include "gui/ParentGate.h"
#include "locale/LocaleManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/base/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

BRINDLE_COMPONENT_NAMED(Brindle::GUI::GUIController, "GUIController")

namespace Brindle::GUI {

namespace {
// After an answer, presses reach nothing for this long (real seconds): the second tap of a
// double tap on an answer button would otherwise land on what the dialog covered.
constexpr double kIgnorePressesAfterAnswer = 0.3;

void IgnoreTheRestOfTheTap() {
    if (Platform::EventSystem* events = Platform::EventSystem::Current()) events->IgnorePressesFor(kIgnorePressesAfterAnswer);
}

void PlaySound(const char* name) { EventManager::TriggerEvent(std::make_shared<GameEvent_PlaySoundClip>(name)); }

// A label that is not set is passed over, so the dialog still opens and can be answered.
void SetText(Platform::Ref<Platform::Text>& label, const std::string& text) {
    if (Platform::Text* t = label.Get()) t->text = text;
}

void SetActive(Platform::Ref<Platform::SceneObject>& object, bool active) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(active);
}
}  // namespace

void SpeakQuestion(const std::string& key) { EventManager::TriggerEvent(std::make_shared<GameEvent_SpeakPrompt>(key)); }

void GUIController::Fields(Platform::FieldVisitor& v) {
    v("confirmation_panel", confirmation_panel);
    v("confirmation_text", confirmation_text);
    v("confirmation_textYes", confirmation_textYes);
    v("confirmation_textNo", confirmation_textNo);
    v("confirmation_buttonYes", confirmation_buttonYes);
    v("confirmation_buttonNo", confirmation_buttonNo);
    v("alert_panel", alert_panel);
    v("alert_text", alert_text);
    v("alert_button", alert_button);
    v("parent_gate", parent_gate);
}

// A missing screen GUI, button or panel is logged and the rest is still set up. initialized_ is
// set last, so OnFrame ignores the back key until everything is connected.
void GUIController::Init() {
    Platform::Scene* scene = Owner()->GetScene();
    _gui = scene ? scene->FindComponent<GUI_Base>() : nullptr;
    if (GUI_Base* screen = _gui.Get())
        screen->Init();
    else
        Platform::Debug::LogError("GUIController: no screen GUI (GUI_Base) in the scene");
    InitConfirmation();
    InitAlert();
    if (ParentGate* gate = parent_gate.Get()) gate->Init();
    initialized_ = true;
}

void GUIController::InitConfirmation() {
    if (Platform::Button* yes = confirmation_buttonYes.Get())
        yes->onClick.AddListener(this, &GUIController::OnConfirmationYes);
    else
        Platform::Debug::LogError("GUIController: confirmation_buttonYes is not set");
    if (Platform::Button* no = confirmation_buttonNo.Get())
        no->onClick.AddListener(this, &GUIController::OnConfirmationNo);
    else
        Platform::Debug::LogError("GUIController: confirmation_buttonNo is not set");
    if (!confirmation_panel) Platform::Debug::LogError("GUIController: confirmation_panel is not set");
    // A panel left active in the scene would show at the start, and ConfirmationOpen would take it
    // for an open question and give it the back key.
    SetActive(confirmation_panel, false);
}

void GUIController::InitAlert() {
    if (Platform::Button* close = alert_button.Get())
        close->onClick.AddListener(this, &GUIController::OnAlertClose);
    else
        Platform::Debug::LogError("GUIController: alert_button is not set");
    if (!alert_panel) Platform::Debug::LogError("GUIController: alert_panel is not set");
    SetActive(alert_panel, false);
}

// There is room for one question at a time: a second call while the panel is open replaces the
// texts and the callback, and the first callback is not run.
void GUIController::ShowConfirmation(const std::string& text, const std::string& textYes, const std::string& textNo,
                                     AnswerCallback callback) {
    Platform::Time::SetTimeScale(0);
    confirmationCallback = std::move(callback);
    SetText(confirmation_text, text);
    // An empty label means the localized "yes"; the other button falls back to "no" in the same
    // way.
    SetText(confirmation_textYes, textYes.empty() ? LocaleManager::GetLiteral("yes") : textYes);
    SetText(confirmation_textNo, textNo.empty() ? LocaleManager::GetLiteral("no") : textNo);
    SetActive(confirmation_panel, true);
    PlaySound("sound_open_panel");
}

// Takes locale keys where ShowConfirmation takes finished texts. The same key selects the text
// shown and the prompt spoken.
void GUIController::ShowQuestion(const std::string& key, const std::string& keyYes, const std::string& keyNo,
                                 AnswerCallback callback) {
    ShowConfirmation(LocaleManager::GetLiteral(key), LocaleManager::GetLiteral(keyYes),
                     LocaleManager::GetLiteral(keyNo), std::move(callback));
    SpeakQuestion(key);
}

void GUIController::ShowAlert(const std::string& text, AnswerCallback callback) {
    Platform::Time::SetTimeScale(0);
    alertCallback = std::move(callback);
    SetText(alert_text, text);
    SetActive(alert_panel, true);
    PlaySound("sound_open_panel");
}

void GUIController::OnConfirmationYes() { AnswerConfirmation(true); }
void GUIController::OnConfirmationNo() { AnswerConfirmation(false); }

// Everything is put back before the callback runs, because the callback may open another dialog.
// Were the time scale or the panel reset afterwards, the new dialog would have game time running
// behind it, or a new confirmation would be hidden at once.
void GUIController::AnswerConfirmation(bool answer) {
    IgnoreTheRestOfTheTap();
    Platform::Time::SetTimeScale(1);
    SetActive(confirmation_panel, false);
    SpeakQuestion("");
    // A copy: the callback may open the confirmation again and replace the stored one.
    if (AnswerCallback callback = confirmationCallback) callback(answer);
    PlaySound("sound_button");
}

// Keeps the order of AnswerConfirmation for the same reason, and copies the callback because it
// may show another alert. An alert has one way out, so the callback gets true, also when the back
// key closed it.
void GUIController::OnAlertClose() {
    IgnoreTheRestOfTheTap();
    Platform::Time::SetTimeScale(1);
    SetActive(alert_panel, false);
    SpeakQuestion("");
    if (AnswerCallback callback = alertCallback) callback(true);
    PlaySound("sound_button");
}

// The callback is handed to the gate. Without a gate it is dropped and never run, so what it
// guards stays shut.
void GUIController::ShowParentGate(AnswerCallback onPassed) {
    if (ParentGate* gate = parent_gate.Get()) {
        gate->Show(std::move(onPassed));
        return;
    }
    Platform::Debug::LogError("GUIController: no parent gate in the scene; nothing is opened");
}

void GUIController::OnFrame() {
    if (!initialized_) return;
    Platform::Runtime* rt = Platform::Runtime::Current();
    if (!rt || !rt->Input().ButtonDown("Cancel")) return;
    // While the loading overlay covers the screen the scene is on its way out: nothing to answer.
    if (Platform::SceneObject* overlay = GUI_Loading::child.Get(); overlay && overlay->ActiveInHierarchy()) return;
    HandleBackKey();
}

// One press goes to one receiver, tested in this order: gate, confirmation, alert, screen. On a
// confirmation it counts as No, so the callback gets false. With a confirmation over an alert, the
// first press answers the question and the alert is left for the next.
void GUIController::HandleBackKey() {
    if (ParentGate* gate = parent_gate.Get(); gate && gate->IsOpen()) {
        gate->OnBack();
    } else if (ConfirmationOpen()) {
        OnConfirmationNo();
    } else if (AlertOpen()) {
        OnAlertClose();
    } else if (GUI_Base* screen = _gui.Get()) {
        screen->OnBackKey();
    }
}

// Null when Init has found no screen GUI, so callers have to check.
GUI_Base* GUIController::gui() const { return _gui.Get(); }

bool GUIController::ParentGateOpen() const {
    const ParentGate* gate = parent_gate.Get();
    return gate && gate->IsOpen();
}

// The panel's own active flag is the only record that a question is open; there is no separate
// state to keep in step. A panel that is not set counts as closed, and the back key then moves on
// to the next receiver.
bool GUIController::ConfirmationOpen() const {
    const Platform::SceneObject* panel = confirmation_panel.Get();
    return panel && panel->ActiveSelf();
}

bool GUIController::AlertOpen() const {
    const Platform::SceneObject* panel = alert_panel.Get();
    return panel && panel->ActiveSelf();
}

}  // namespace Brindle::GUI
