#pragma once
// A frame drawn smaller than the window, scaled onto the window's surface: the size it is drawn
// at under a cap, and a nearest-pixel scaling that can be done in parts. Each pixel of the target
// takes the pixel of the source under its centre, so a part scaled alone has the pixels the
// whole scaling gives it, to the bit: a frame drawn only where it changed is scaled only there.
#include <SDL.h>

namespace Platform::Sdl {

// The largest whole size of at most maxW x maxH with the aspect of w x h, or w x h itself when it
// fits; never smaller than 1 x 1.
SDL_Point CappedSize(int w, int h, int maxW, int maxH);

// The pixels of a `toW` x `toH` target that show pixels of `rect` of a `fromW` x `fromH` source
// scaled over the whole target (a pixel more on each side, cut to the target).
SDL_Rect ScaledRect(const SDL_Rect& rect, int fromW, int fromH, int toW, int toH);

// `from` scaled over the whole of `to`, only the pixels of `to` inside `area` written. Both 32 bits
// a pixel (the bytes copied as they are); false, with nothing done, for other surfaces.
bool ScaleNearest(const SDL_Surface& from, SDL_Surface& to, const SDL_Rect& area);

}  // namespace Platform::Sdl
