/*
 * Runs one colour's cycle of press, hiding and return. OnCreate resolves the definition, and Init
 * uses it to tint the picture and fill the voice source before it registers the event listeners. A
 * press raises the start event, which reaches every initialized colour, the pressed one included,
 * and blocks and hides it. The end event unblocks them at once, but each collider comes back only
 * after a delay run as a sequence.
 */
#include "scenes/ColorEntity.h"

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT(ColorEntity)

void ColorEntity::Fields(Platform::FieldVisitor& v) {
    // The scene's "colorDefinition" is read as a path; OnCreate turns it into the shared object.
    v("colorDefinition", colorDefinitionPath_);
    v("paintable", paintable);
    v("audioSourceVoice", audioSourceVoice);
}

void ColorEntity::OnCreate() {
    // A definition already set by code wins over the path. If neither gives one, the pointer stays
    // null and Init logs it.
    if (!colorDefinition && !colorDefinitionPath_.empty()) colorDefinition = ColorDefinition::Shared(colorDefinitionPath_.path);
}

namespace {
void LogMissing(const ColorEntity& color, const char* what) {
    Platform::Debug::LogError("ColorEntity: '" + color.Owner()->Path() + "' has no " + what);
}
}  // namespace

void ColorEntity::Init() {
    // 1. Own object only.
    _collider = GetComponent<Platform::BoxCollider2D>();
    // Either component may be absent: the event handlers skip a null one without a word, and only
    // MakeBounce logs a missing animator.
    _animator = GetComponent<Platform::Animator>();
    // 2. One wait, kept for every re-enabling.
    colliderEnableWaitTime.emplace(kColliderEnableDelay);
    // Not fatal: the colour goes on with a white tint, an empty name key and its source's clip
    // untouched.
    if (!colorDefinition) LogMissing(*this, "colorDefinition");
    // 3. The picture takes the colour.
    if (auto* sprite = paintable.Get())
        sprite->color = EngineColor();
    else
        LogMissing(*this, "paintable");
    // 4. The spoken name, in the language chosen now.
    if (auto* source = audioSourceVoice.Get()) {
        if (colorDefinition) {
            auto clip = colorDefinition->LoadVoice();
            if (!clip)
                Platform::Debug::LogError("ColorEntity: '" + Owner()->Path() + "': the voice \"" +
                                          colorDefinition->voice.path + "\" is missing");
            // The clip is fetched once, here, so a language chosen later does not change what this
            // source holds. A missing voice passes null on after the error line.
            source->SetClip(std::move(clip));
        }
    } else {
        LogMissing(*this, "audioSourceVoice");
    }
    // 5. Every colour hears every performance.
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_StartColorPerformance>::Bind(this, &ColorEntity::OnPerformanceStarted));
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_EndColorPerformance>::Bind(this, &ColorEntity::OnPerformanceEnded));
}

void ColorEntity::OnDestroy() {
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_StartColorPerformance>::Bind(this, &ColorEntity::OnPerformanceStarted));
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_EndColorPerformance>::Bind(this, &ColorEntity::OnPerformanceEnded));
}

void ColorEntity::OnPerformanceStarted(GameEvent_StartColorPerformance&) {
    _bloqued = true;
    if (auto* a = _animator.Get()) a->SetTrigger("Hide");
    if (auto* c = _collider.Get()) c->SetEnabled(false);
}

void ColorEntity::OnPerformanceEnded(GameEvent_EndColorPerformance&) {
    _bloqued = false;
    if (auto* a = _animator.Get()) a->SetTrigger("Show");
    // The flag is already clear, but the collider stays off until this sequence ends: with an end
    // event at 10 s of game time, it is enabled at about 10.5 s.
    StartSequence(DelayedColliderEnable());
}

Platform::Sequence ColorEntity::DelayedColliderEnable() {
    // The wait is empty until Init makes it; without it the collider would be enabled at once.
    if (colliderEnableWaitTime) co_await *colliderEnableWaitTime;
    if (auto* c = _collider.Get()) c->SetEnabled(true);
}

void ColorEntity::OnPress(Platform::Vector2) {
    if (_bloqued) return;
    // The click first, so it plays before anything of the performance.
    EventManager::TriggerEvent(std::make_shared<GameEvent_PlaySoundClip>("performance_button"));
    // The bounce comes before the start event because that event sets "Hide" on this same animator
    // before it returns; the other way round, "Bounce" would be requested after "Hide".
    MakeBounce();
    EventManager::TriggerEvent(std::make_shared<GameEvent_StartColorPerformance>(Platform::Ref<ColorEntity>(this)));
}

void ColorEntity::MakeBounce() {
    if (auto* a = _animator.Get())
        a->SetTrigger("Bounce");
    else
        LogMissing(*this, "animator");
}

void ColorEntity::PlayVoice() {
    if (auto* s = audioSourceVoice.Get())
        s->Play();
    else
        LogMissing(*this, "audioSourceVoice");
}

Platform::Color ColorEntity::EngineColor() const {
    // Time 0 is the gradient's start: with keys at 0 "#E53935" and 1 "#B71C1C" the tint is
    // "#E53935".
    return colorDefinition ? colorDefinition->colorGradient.Evaluate(0) : Platform::Color::White();
}

std::string ColorEntity::NameLiteral() const { return colorDefinition ? colorDefinition->nameLiteral : std::string(); }

Platform::Animator* ColorEntity::GetAnimator() const { return _animator.Get(); }
Platform::BoxCollider2D* ColorEntity::GetCollider() const { return _collider.Get(); }
