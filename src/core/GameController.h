#pragma once
// The root of every scene in which the child plays. On scene start it initializes, in this order,
// the sound manager, the dialogs (and through them the screen GUI), the camera controller; then it
// creates the scene's game mode from its template and initializes it; last it hides the loading
// overlay.
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"

namespace Brindle::GUI {
class GUIController;
}

namespace Brindle::Game {

class SoundManager;
class CameraController;
class GameMode_Base;

class GameController : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;
    void OnCreate() override;
    void OnSceneStart() override;

    // Defined out of line, so this header needs neither subsystem's.
    Brindle::GUI::GUIController* gui() const;
    CameraController* cameraController() const;

    // Nothing in the game calls these; the dialogs set the game-time scale themselves.
    void PauseGame();
    void ResumeGame();  // to 1, not to the value it had before

    // Editor-set: the game mode to create for this scene.
    Platform::Template<GameMode_Base> gameModeType;

    GameMode_Base* gameMode() const { return _gameMode.Get(); }

    // The controller created last; never cleared.
    static inline Platform::Ref<GameController> Instance;

private:
    Platform::Ref<GameMode_Base> _gameMode;
    Platform::Ref<SoundManager> _soundManager;
    Platform::Ref<Brindle::GUI::GUIController> _gui;
    Platform::Ref<CameraController> _cameraController;
};

// The current scene's GameController.
class G {
public:
    static GameController* Get() { return GameController::Instance.Get(); }
};

// A scene's game mode: selects the music and starts the scene's own controller.
class GameMode_Base : public Platform::Component {
public:
    // Called once by the GameController, right after the mode has been created.
    virtual void Init() = 0;

protected:
    GameMode_Base() = default;
};

}  // namespace Brindle::Game

namespace Brindle::Game {
class CameraRandomMover;
}
class AnimalsController;
class ColorsController;
class NumbersController;

// The main menu's mode: the wandering camera, the menu music, then the review prompt if due.
class GameMode_Main : public Brindle::Game::GameMode_Base {
public:
    void Init() override;
    Platform::Ref<Brindle::Game::CameraRandomMover> randomCameraMover;
};

class GameMode_Animals : public Brindle::Game::GameMode_Base {
public:
    void Init() override;
    Platform::Ref<AnimalsController> animalsController;
};

class GameMode_Colors : public Brindle::Game::GameMode_Base {
public:
    void Init() override;
    Platform::Ref<ColorsController> colorsController;
};

class GameMode_Numbers : public Brindle::Game::GameMode_Base {
public:
    void Init() override;
    Platform::Ref<NumbersController> numbersController;
};

// An empty mode whose Init does nothing.
class GameMode_ToCopy : public Brindle::Game::GameMode_Base {
public:
    void Init() override {}
};
