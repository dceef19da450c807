#include "gui/GUIController.h"

#include <memory>

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "gui/GUI_Base.h"
#include "locale/LocaleManager.h"
#include "platform/ComponentRegistry.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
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

void SetText(Platform::Ref<Platform::Text>& label, const std::string& text) {
    if (Platform::Text* t = label.Get()) t->text = text;
}

void SetActive(Platform::Ref<Platform::SceneObject>& object, bool active) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(active);
}
}  // namespace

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
}

void GUIController::Init() {
    Platform::Scene* scene = Owner()->GetScene();
    _gui = scene ? scene->FindComponent<GUI_Base>() : nullptr;
    if (GUI_Base* screen = _gui.Get())
        screen->Init();
    else
        Platform::Debug::LogError("GUIController: no screen GUI (GUI_Base) in the scene");
    InitConfirmation();
    InitAlert();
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

void GUIController::ShowConfirmation(const std::string& text, const std::string& textYes, const std::string& textNo,
                                     AnswerCallback callback) {
    Platform::Time::SetTimeScale(0);
    confirmationCallback = std::move(callback);
    SetText(confirmation_text, text);
    SetText(confirmation_textYes, textYes.empty() ? LocaleManager::GetLiteral("yes") : textYes);
    SetText(confirmation_textNo, textNo.empty() ? LocaleManager::GetLiteral("no") : textNo);
    SetActive(confirmation_panel, true);
    PlaySound("sound_open_panel");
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

void GUIController::AnswerConfirmation(bool answer) {
    IgnoreTheRestOfTheTap();
    Platform::Time::SetTimeScale(1);
    SetActive(confirmation_panel, false);
    // A copy: the callback may open the confirmation again and replace the stored one.
    if (AnswerCallback callback = confirmationCallback) callback(answer);
    PlaySound("sound_button");
}

void GUIController::OnAlertClose() {
    IgnoreTheRestOfTheTap();
    Platform::Time::SetTimeScale(1);
    SetActive(alert_panel, false);
    if (AnswerCallback callback = alertCallback) callback(true);
    PlaySound("sound_button");
}

GUI_Base* GUIController::gui() const { return _gui.Get(); }

bool GUIController::ConfirmationOpen() const {
    const Platform::SceneObject* panel = confirmation_panel.Get();
    return panel && panel->ActiveSelf();
}

bool GUIController::AlertOpen() const {
    const Platform::SceneObject* panel = alert_panel.Get();
    return panel && panel->ActiveSelf();
}

}  // namespace Brindle::GUI
