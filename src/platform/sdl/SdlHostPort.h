#pragma once
// What every port over SDL (the desktop's window, the page's canvas) gives the host session alike:
// SDL's renderer as the session's drawing, SDL's events as its input, the renderer's output size.
// A port derives from it and adds its own events, clock and way of drawing the frame.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/host/HostSession.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRender.h"

namespace Platform::Sdl {

class SdlHostPort : public HostPort {
  public:
    // `spriteCache`: where rasterized pictures are kept between runs (empty: nowhere).
    // `deterministic`: pictures rasterized beside the frames are taken a fixed number of frames
    // after they were asked for, however fast the workers are (runs on the fixed clock).
    SdlHostPort(SDL_Window* window, SDL_Renderer* renderer, std::filesystem::path spriteCache = {},
                bool deterministic = false)
        : window_(window),
          renderer_(renderer),
          spriteCache_(std::move(spriteCache)),
          deterministic_(deterministic) {}

    std::unique_ptr<GraphicsDevice> OpenGraphics(const Runtime& runtime) override {
        auto drawing = std::make_unique<SdlRenderer>(renderer_, runtime, spriteCache_);
        drawing->Sprites().SetDeterministic(deterministic_);
        drawing_ = drawing.get();
        return drawing;
    }
    void OpenInput() override { input_.emplace(); }
    // Also kept as the frame's drawable (w_, h_) until the next call.
    Vector2 OutputSize() override {
        SDL_GetRendererOutputSize(renderer_, &w_, &h_);
        return {static_cast<float>(w_), static_cast<float>(h_)};
    }
    void UpdateTextInput(const InputState& input) override { input_->UpdateTextInput(input); }

  protected:
    // The window's size in SDL's window units (points on the desktop, CSS pixels in a page).
    Vector2 WindowSize() const {
        int w, h;
        SDL_GetWindowSize(window_, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    // The drawable read at the start of the frame.
    Vector2 Drawable() const { return {static_cast<float>(w_), static_cast<float>(h_)}; }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SdlRenderer* drawing_ = nullptr;  // owned by the session, from OpenGraphics on
    std::optional<SdlInput> input_;   // from OpenInput on
    int w_ = 0, h_ = 0;               // the drawable, read at the start of the frame

  private:
    std::filesystem::path spriteCache_;
    bool deterministic_;
};

}  // namespace Platform::Sdl
