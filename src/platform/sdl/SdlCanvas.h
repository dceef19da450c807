#pragma once
// A frame drawn on the CPU at most at kMaxWidth x kMaxHeight, for a window larger than that: the
// software renderer draws into this surface (the window's aspect, as large as the cap lets it),
// and Show scales what was drawn onto the window's surface. Without it a 4K window has four
// times the pixels of 1080p to fill on every changed frame, and misses its frames.
//
// The surface keeps its address for the renderer's whole life (a renderer made on a surface
// draws into that one surface): when the window's size changes, Fit gives it the new size in
// place, inside pixels allocated once for the cap.
#include <SDL.h>

#include <memory>
#include <vector>

namespace Platform::Sdl {

class SdlCanvas {
  public:
    static constexpr int kMaxWidth = 1920;
    static constexpr int kMaxHeight = 1080;

    // Whether a window with a surface of w x h pixels is drawn through a canvas.
    static bool Wanted(int w, int h) { return w > kMaxWidth || h > kMaxHeight; }

    // A canvas fitted to the window's current surface; Surface() is null when SDL cannot make one
    // (the line logged).
    explicit SdlCanvas(SDL_Window* window);
    ~SdlCanvas();
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    SDL_Surface* Surface() const { return surface_; }
    // Gives the canvas the size the window's surface now calls for (and `renderer`, drawing into
    // it, a viewport of the whole canvas). True when its size changed: what it held is no frame.
    bool Fit(SDL_Renderer* renderer);
    // Scales the canvas onto the window and shows it: only `rects` (canvas pixels) when `count`
    // is above 0, else the whole. False when nothing could be shown.
    bool Show(const SDL_Rect* rects, int count);

  private:
    SDL_Window* window_;
    std::vector<uint32_t> pixels_;
    SDL_Surface* surface_ = nullptr;
    std::vector<SDL_Rect> shown_;  // the window's rectangles of the last Show
};

}  // namespace Platform::Sdl
