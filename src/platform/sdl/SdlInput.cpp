/*
 * Turns SDL events into the session's input state. Handle writes pointer changes, typed text and
 * editing keys straight into the state, while game keys and controllers go to the virtual input,
 * which FinishFrame applies to the state. Mouse and touch share one pointer: the finger that takes
 * it keeps the mouse and other fingers out until it lifts. Controllers are opened and closed as
 * their events arrive and are kept by instance id. FinishFrame belongs after the frame's events,
 * or their keys and pads would be missing from that frame.
 */
#include "platform/sdl/SdlInput.h"

#include "platform/base/Log.h"

namespace Platform::Sdl {

namespace {
// Scancodes name a key's place on the keyboard, so the A, D, W and S keys keep their positions on
// other layouts. False leaves `out` unset, so callers must test the result before using it.
bool KeyFor(SDL_Scancode sc, InputKey& out) {
    switch (sc) {
        case SDL_SCANCODE_LEFT: out = InputKey::Left; return true;
        case SDL_SCANCODE_RIGHT: out = InputKey::Right; return true;
        case SDL_SCANCODE_UP: out = InputKey::Up; return true;
        case SDL_SCANCODE_DOWN: out = InputKey::Down; return true;
        case SDL_SCANCODE_A: out = InputKey::A; return true;
        case SDL_SCANCODE_D: out = InputKey::D; return true;
        case SDL_SCANCODE_W: out = InputKey::W; return true;
        case SDL_SCANCODE_S: out = InputKey::S; return true;
        case SDL_SCANCODE_RETURN: out = InputKey::Return; return true;
        case SDL_SCANCODE_KP_ENTER: out = InputKey::KeypadEnter; return true;
        case SDL_SCANCODE_SPACE: out = InputKey::Space; return true;
        case SDL_SCANCODE_LCTRL: out = InputKey::LeftCtrl; return true;
        case SDL_SCANCODE_ESCAPE: out = InputKey::Escape; return true;
        case SDL_SCANCODE_AC_BACK: out = InputKey::Back; return true;  // Android's Back, TV remotes
        default: return false;
    }
}
bool PadButtonFor(Uint8 b, PadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
        case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::DpadLeft; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::DpadRight; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::DpadUp; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::DpadDown; return true;
        default: return false;
    }
}
// The signed range is lopsided, so each side has its own divisor: -32768 gives exactly -1 and
// 32767 exactly 1.
float AxisValue(Sint16 v) { return v < 0 ? v / 32768.0f : v / 32767.0f; }

using ControllerMap = std::map<SDL_JoystickID, SDL_GameController*>;

// A mouse position in the window's units as a pixel of the drawable, y up.
Vector2 FromWindow(Sint32 x, Sint32 y, Vector2 windowSize, Vector2 outputSize) {
    // On a 960 x 540 window with a 1920 x 1080 drawable both factors are 2, so the point (100, 30)
    // becomes (200, 1020). A window size of zero gives a factor of 1 instead of a division by
    // zero.
    float sx = windowSize.x > 0 ? outputSize.x / windowSize.x : 1.0f;
    float sy = windowSize.y > 0 ? outputSize.y / windowSize.y : 1.0f;
    return Vector2{static_cast<float>(x) * sx, outputSize.y - static_cast<float>(y) * sy};
}

// A finger's position (0 to 1 across the drawable, y down) as a pixel of the drawable, y up.
Vector2 FromTouch(const SDL_TouchFingerEvent& f, Vector2 outputSize) {
    return {f.x * outputSize.x, outputSize.y - f.y * outputSize.y};
}

// A key down or up: the virtual keys, and the editing keys for text fields.
void HandleKey(const SDL_KeyboardEvent& key, InputState& state, VirtualInput& input) {
    bool down = key.type == SDL_KEYDOWN;
    // Repeats are dropped here because a held virtual key is already down; the editing keys below
    // do take them.
    if (down && !key.repeat) {
        InputKey k;
        if (KeyFor(key.keysym.scancode, k)) input.SetKey(k, true);
    } else if (!down) {
        InputKey k;
        if (KeyFor(key.keysym.scancode, k)) input.SetKey(k, false);
    }
    if (down) {
        // Editing keys repeat while held, as typing does.
        switch (key.keysym.sym) {
            // Editing keys go by the layout's symbol rather than the key's place. Return and
            // Escape therefore reach both the virtual keys and the text field.
            case SDLK_BACKSPACE: state.editKeys.push_back(EditKey::Backspace); break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: state.editKeys.push_back(EditKey::Return); break;
            case SDLK_ESCAPE: state.editKeys.push_back(EditKey::Escape); break;
            default: break;
        }
    }
}

// A controller button down or up, if it is one the pads use.
void SetPadButton(const SDL_ControllerButtonEvent& button, VirtualInput& input) {
    PadButton b;
    if (PadButtonFor(button.button, b))
        input.SetPadButton(button.which, b, button.type == SDL_CONTROLLERBUTTONDOWN);
}

// A controller unplugged: closed and its pad dropped, if it was open.
void CloseController(SDL_JoystickID which, ControllerMap& controllers, VirtualInput& input) {
    // A removal event carries the instance id, which is the map's key, whereas an added event
    // carries a device index. A controller that was not opened here is ignored.
    auto it = controllers.find(which);
    if (it != controllers.end()) {
        SDL_GameControllerClose(it->second);
        controllers.erase(it);
        input.RemovePad(which);
        Debug::Log("Game controller disconnected");
    }
}

// An axis moved: the left stick of an open controller, read whole, into its pad.
void ReadStick(const SDL_ControllerAxisEvent& axis, const ControllerMap& controllers, VirtualInput& input) {
    auto it = controllers.find(axis.which);
    if (it == controllers.end()) return;
    if (axis.axis == SDL_CONTROLLER_AXIS_LEFTX || axis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        // The pad takes the stick as one vector, so both axes are read even though the event
        // reports only one of them.
        float x = AxisValue(SDL_GameControllerGetAxis(it->second, SDL_CONTROLLER_AXIS_LEFTX));
        float y = AxisValue(SDL_GameControllerGetAxis(it->second, SDL_CONTROLLER_AXIS_LEFTY));
        input.SetPadStick(axis.which, {x, -y});  // SDL's y points down
    }
}
}  // namespace

// A failure to start controller support is only logged; keyboard, mouse and touch go on working.
// Text input is stopped so that SDL begins in the state UpdateTextInput compares against.
SdlInput::SdlInput() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Debug::LogWarning(std::string("Game controllers unavailable: ") + SDL_GetError());
    // Controllers present at start arrive as SDL_CONTROLLERDEVICEADDED events too.
    SDL_StopTextInput();
}

SdlInput::~SdlInput() {
    // Controllers must be closed before their subsystem is shut down below.
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    if (textInputOn_) SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Debug::LogWarning(std::string("Game controller could not be opened: ") + SDL_GetError());
        return;
    }
    // The device index is only good for opening and can shift as controllers come and go; the
    // instance id stays the same while the controller is connected.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (controllers_.count(id)) {
        // SDL counts each open of the same controller, so this close undoes only the one just made
        // and the stored handle stays valid.
        SDL_GameControllerClose(c);  // already open (the added event repeats one seen at start)
        return;
    }
    controllers_[id] = c;
    Debug::Log(std::string("Game controller connected: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
}

// `change` is 1 for a press, -1 for a release and 0 for a move. wentDown and wentUp are raised
// only on a real change of state, so a second press while down does nothing, and a quick tap can
// leave both set within one frame.
void SdlInput::SetPointer(InputState& state, Vector2 position, int change) {
    PointerState& p = state.pointer;
    if (!(p.position == position)) p.moved = true;
    p.position = position;
    if (change > 0 && !p.down) {
        p.down = true;
        p.wentDown = true;
    } else if (change < 0 && p.down) {
        p.down = false;
        p.wentUp = true;
    }
}

void SdlInput::Handle(const SDL_Event& e, InputState& state, Vector2 windowSize, Vector2 outputSize) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also sends mouse events made from touches, marked with this id; taking them
            // would count every touch twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerOwnsPointer_) break;
            SetPointer(state, FromWindow(e.button.x, e.button.y, windowSize, outputSize),
                       e.type == SDL_MOUSEBUTTONDOWN ? 1 : -1);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || fingerOwnsPointer_) break;
            SetPointer(state, FromWindow(e.motion.x, e.motion.y, windowSize, outputSize), 0);
            break;
        case SDL_FINGERDOWN:
            // This also covers a second finger, since the first one holds the pointer down.
            if (state.pointer.down) break;  // another finger or the mouse holds the pointer
            fingerOwnsPointer_ = true;
            finger_ = e.tfinger.fingerId;
            SetPointer(state, FromTouch(e.tfinger, outputSize), 1);
            break;
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (!fingerOwnsPointer_ || e.tfinger.fingerId != finger_) break;
            SetPointer(state, FromTouch(e.tfinger, outputSize), e.type == SDL_FINGERUP ? -1 : 0);
            // Ownership ends only after the release has been passed on; from then on the mouse can
            // move the pointer again.
            if (e.type == SDL_FINGERUP) fingerOwnsPointer_ = false;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(e.key, state, virtual_);
            break;
        case SDL_TEXTINPUT:
            // Appended, because several text events can arrive within one frame.
            state.textInput += e.text.text;
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For this event `which` is a device index, as Open expects.
            Open(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseController(e.cdevice.which, controllers_, virtual_);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            SetPadButton(e.cbutton, virtual_);
            break;
        case SDL_CONTROLLERAXISMOTION:
            ReadStick(e.caxis, controllers_, virtual_);
            break;
        default:
            break;
    }
}

void SdlInput::FinishFrame(InputState& state) {
    virtual_.Apply(state);
    state.controllers = Controllers();
}

void SdlInput::UpdateTextInput(const InputState& state) {
    // SDL is called only when the wish changes, so this can run every frame without restarting
    // text input.
    if (state.textInputWanted == textInputOn_) return;
    textInputOn_ = state.textInputWanted;
    if (textInputOn_)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

}  // namespace Platform::Sdl
