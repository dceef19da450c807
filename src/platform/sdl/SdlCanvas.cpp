/*
 * Keeps a CPU surface no larger than the cap, resizes it in place as the window changes, and
 * scales it onto the window's surface. Its size comes from the window's surface in both the
 * constructor and Fit. The renderer draws into the surface, then Show scales either the whole of
 * it or the changed rectangles and asks SDL to present them.
 */
#include "platform/sdl/SdlCanvas.h"

#include <string>

#include "platform/base/Log.h"
#include "platform/sdl/fast/SdlScale.h"

namespace Platform::Sdl {

namespace {
SDL_Point WindowSurfaceSize(SDL_Window* window) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (s) return {s->w, s->h};
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    return {w, h};
}
}  // namespace

SdlCanvas::SdlCanvas(SDL_Window* window) : window_(window) {
    // The surface borrows this memory and SDL does not free it, so the vector must not be
    // reallocated while the surface lives.
    pixels_.assign(static_cast<size_t>(kMaxWidth) * kMaxHeight, 0xFF000000u);
    const SDL_Point ws = WindowSurfaceSize(window);
    const SDL_Point size = CappedSize(ws.x, ws.y, kMaxWidth, kMaxHeight);
    surface_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), size.x, size.y, 32, size.x * 4,
                                                  SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) Debug::LogError(std::string("Canvas: cannot create its surface: ") + SDL_GetError());
}

SdlCanvas::~SdlCanvas() {
    if (surface_) SDL_FreeSurface(surface_);
}

bool SdlCanvas::Fit(SDL_Renderer* renderer) {
    if (!surface_) return false;
    const SDL_Point ws = WindowSurfaceSize(window_);
    const SDL_Point size = CappedSize(ws.x, ws.y, kMaxWidth, kMaxHeight);
    if (size.x == surface_->w && size.y == surface_->h) return false;
    // The same pixels, rows of the new width: w * h never exceeds the cap's.
    surface_->w = size.x;
    surface_->h = size.y;
    surface_->pitch = size.x * 4;
    // The old clip was cut to the old size; null resets it to the new bounds, so this must follow
    // the change of w and h.
    SDL_SetClipRect(surface_, nullptr);
    if (renderer) SDL_RenderSetViewport(renderer, nullptr);
    return true;
}

bool SdlCanvas::Show(const SDL_Rect* rects, int count) {
    SDL_Surface* window = surface_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!window) return false;
    if (count <= 0) {
        const SDL_Rect all{0, 0, window->w, window->h};
        if (!ScaleNearest(*surface_, *window, all) && SDL_BlitScaled(surface_, nullptr, window, nullptr) != 0)
            return false;
        return SDL_UpdateWindowSurface(window_) == 0;
    }
    shown_.clear();
    for (int i = 0; i < count; ++i) {
        const SDL_Rect r = ScaledRect(rects[i], surface_->w, surface_->h, window->w, window->h);
        if (r.w <= 0 || r.h <= 0) continue;
        // One rectangle that cannot be scaled this way turns the call into a whole-window one,
        // which can fall back on SDL's own blit.
        if (!ScaleNearest(*surface_, *window, r)) return Show(nullptr, 0);
        shown_.push_back(r);
    }
    if (shown_.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window_, shown_.data(), static_cast<int>(shown_.size())) == 0;
}

}  // namespace Platform::Sdl
