#pragma once
// Every event class that travels over the bus. Each derives directly from GameEvent and has one
// constructor taking its fields in declared order; fields are public and never changed after
// construction (the camera writes into the record a GameEvent_MoveCamera shares, by design).
#include <cstdint>
#include <memory>
#include <string>

#include "core/AmbienceType.h"
#include "core/CameraSettings.h"
#include "core/GameEvent.h"
#include "core/SceneLoader.h"
#include "platform/scene/Ref.h"

class AnimalsEntity;
class ColorEntity;

using SceneType = Brindle::Game::SceneLoader::SceneType;
using Enviroment = Brindle::Game::Enviroment;
using CameraSetting = Brindle::Game::CameraSetting;

// Switch to this scene through the loading scene.
class GameEvent_LoadScene : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_LoadScene)
    explicit GameEvent_LoadScene(SceneType _scene) : scene(_scene) {}
    SceneType scene;
};

// Move the camera to this pose. The camera controller writes into the shared record.
class GameEvent_MoveCamera : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_MoveCamera)
    explicit GameEvent_MoveCamera(std::shared_ptr<CameraSetting> _to) : to(std::move(_to)) {}
    std::shared_ptr<CameraSetting> to;
};

// Move the camera back to the pose it had at scene start.
class GameEvent_MoveCameraDefault : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_MoveCameraDefault)
    GameEvent_MoveCameraDefault() = default;
};

// Play a sound-effect clip by name (no folder, no extension).
class GameEvent_PlaySoundClip : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_PlaySoundClip)
    explicit GameEvent_PlaySoundClip(std::string _soundName) : soundName(std::move(_soundName)) {}
    std::string soundName;
};

// Speak a dialog's question: the clip "Audio/Voices/<key>" in the current language, where `key`
// is the question's key in the locale table. An empty key stops the question being spoken.
class GameEvent_SpeakPrompt : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_SpeakPrompt)
    explicit GameEvent_SpeakPrompt(std::string _key) : key(std::move(_key)) {}
    std::string key;
};

// Fade the music to the mix of this environment over `time` seconds.
class GameEvent_MusicTransition : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_MusicTransition)
    GameEvent_MusicTransition(Enviroment _enviroment, float _time) : enviroment(_enviroment), time(_time) {}
    Enviroment enviroment;
    float time;
};

// New music volume, whole decibels.
class GameEvent_MusicVolumeChange : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_MusicVolumeChange)
    explicit GameEvent_MusicVolumeChange(int32_t _volume) : volume(_volume) {}
    int32_t volume;
};

// New volume of sound effects and voices, whole decibels.
class GameEvent_SoundVolumeChange : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_SoundVolumeChange)
    explicit GameEvent_SoundVolumeChange(int32_t _volume) : volume(_volume) {}
    int32_t volume;
};

// This animal is to perform.
class GameEvent_StartAnimalPerformance : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_StartAnimalPerformance)
    explicit GameEvent_StartAnimalPerformance(Platform::Ref<AnimalsEntity> _animal) : animal(_animal) {}
    Platform::Ref<AnimalsEntity> animal;
};

class GameEvent_EndAnimalPerformance : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_EndAnimalPerformance)
    GameEvent_EndAnimalPerformance() = default;
};

// Show the animal's name; carries the literal key, looked up by the listener.
class GameEvent_ShownAnimalName : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_ShownAnimalName)
    explicit GameEvent_ShownAnimalName(std::string _animalName) : animalName(std::move(_animalName)) {}
    std::string animalName;
};

class GameEvent_HideAnimalName : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_HideAnimalName)
    GameEvent_HideAnimalName() = default;
};

// This colour is to perform.
class GameEvent_StartColorPerformance : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_StartColorPerformance)
    explicit GameEvent_StartColorPerformance(Platform::Ref<ColorEntity> _colorEntity) : colorEntity(_colorEntity) {}
    Platform::Ref<ColorEntity> colorEntity;
};

class GameEvent_EndColorPerformance : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_EndColorPerformance)
    GameEvent_EndColorPerformance() = default;
};

// Show the colour's name; carries the literal key.
class GameEvent_ShownColorName : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_ShownColorName)
    explicit GameEvent_ShownColorName(std::string _colorName) : colorName(std::move(_colorName)) {}
    std::string colorName;
};

class GameEvent_HideColorName : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_HideColorName)
    GameEvent_HideColorName() = default;
};

// The counting performance has gone through all numbers.
class GameEvent_NumbersResetVisibility : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_NumbersResetVisibility)
    GameEvent_NumbersResetVisibility() = default;
};

// Hide all number figures now.
class GameEvent_NumbersForceHide : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_NumbersForceHide)
    GameEvent_NumbersForceHide() = default;
};

// Start the counting performance again.
class GameEvent_NumbersForceStartPerformance : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_NumbersForceStartPerformance)
    GameEvent_NumbersForceStartPerformance() = default;
};

// Save the rendered picture under this name.
class GameEvent_PhotoRenderer_SaveImage : public GameEvent {
    BRINDLE_GAME_EVENT(GameEvent_PhotoRenderer_SaveImage)
    explicit GameEvent_PhotoRenderer_SaveImage(std::string _imageName) : imageName(std::move(_imageName)) {}
    std::string imageName;
};
