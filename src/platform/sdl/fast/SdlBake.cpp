#include "platform/sdl/fast/SdlBake.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/sdl/fast/SdlBlit.h"

namespace Platform::Sdl {

bool BakedCopies::Key::operator==(const Key& o) const {
    return texture == o.texture && src.x == o.src.x && src.y == o.src.y && src.w == o.src.w && src.h == o.src.h &&
           w == o.w && h == o.h && flip == o.flip && tint.r == o.tint.r && tint.g == o.tint.g && tint.b == o.tint.b &&
           tint.a == o.tint.a;
}

size_t BakedCopies::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.texture);
    auto mix = [&h](uint64_t v) { h ^= std::hash<uint64_t>()(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix((static_cast<uint64_t>(static_cast<uint32_t>(k.src.x)) << 32) | static_cast<uint32_t>(k.src.y));
    mix((static_cast<uint64_t>(static_cast<uint32_t>(k.src.w)) << 32) | static_cast<uint32_t>(k.src.h));
    mix((static_cast<uint64_t>(static_cast<uint32_t>(k.w)) << 32) | static_cast<uint32_t>(k.h));
    mix((static_cast<uint64_t>(k.flip) << 32) | (static_cast<uint32_t>(k.tint.r) << 24) |
        (static_cast<uint32_t>(k.tint.g) << 16) | (static_cast<uint32_t>(k.tint.b) << 8) | k.tint.a);
    return h;
}

BakedCopies::~BakedCopies() {
    for (auto& [key, copy] : copies_) Free(copy);
}

bool BakedCopies::Worthwhile(const Key& k) {
    const bool tinted = (k.tint.r & k.tint.g & k.tint.b & k.tint.a) != 255;
    return k.w > 0 && k.h > 0 && (tinted || k.flip != SDL_FLIP_NONE || k.w != k.src.w || k.h != k.src.h);
}

BakedCopies::MadeCopy BakedCopies::Find(const Key& key, uint64_t frames) {
    if (auto it = copies_.find(key); it != copies_.end()) {
        it->second.lastUsed = frame_;
        return {it->second.texture, &it->second.strips};
    }
    // A picture with a copy at another size (a breathing button at its next size) is made from the
    // first frame it is asked for at this one: it is drawn as it comes for one frame, not two.
    if (frames == 2 && latest_.count(Picture(key))) frames = 1;
    auto [it, added] = asked_.try_emplace(key, Asked{frame_, frame_, false});
    Asked& a = it->second;
    if (added && frames <= 1) {
        toMake_.push_back(key);
        a.queued = true;
    } else if (!added && a.last != frame_) {
        if (a.last + 1 != frame_) a.first = frame_;  // a new run of frames
        a.last = frame_;
        if (a.last - a.first + 1 >= frames && !a.queued) {
            toMake_.push_back(key);
            a.queued = true;
        }
    }
    return {};
}

void BakedCopies::BeginFrame() {
    ++frame_;
    if (toMake_.empty()) return;
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    // A frame makes about a screen's worth of pixels at most (the first always), so a scene that
    // starts with many such copies does not make them all in one frame; the rest wait, for as
    // long as they are still asked for.
    size_t budget = maxPixelsPerFrame, kept = 0;
    for (const Key& key : toMake_) {
        if (copies_.count(key)) continue;
        const size_t pixels = static_cast<size_t>(key.w) * static_cast<size_t>(key.h);
        if (pixels > budget && budget < maxPixelsPerFrame) {
            if (auto a = asked_.find(key); a != asked_.end() && a->second.last + 1 >= frame_)
                toMake_[kept++] = key;
            else if (a != asked_.end())
                a->second.queued = false;
            continue;
        }
        budget -= std::min(budget, pixels);
        const size_t bytes = pixels * 4;
        Copy& c = copies_[key];
        c.lastUsed = frame_;
        if (bytes <= maxCopyBytes && bytes_ + bytes <= maxBytes && Make(key, c)) bytes_ += bytes;
        asked_.erase(key);
    }
    toMake_.resize(kept);
    SDL_SetRenderTarget(renderer_, target);
}

bool BakedCopies::Make(const Key& key, Copy& c) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, key.w, key.h);
    if (!t) return false;
    if (SDL_SetRenderTarget(renderer_, t) != 0) {
        SDL_DestroyTexture(t);
        return false;
    }
    // The source's pixels as the frame would draw them, tint and mirroring applied, alpha kept:
    // drawing the result blended gives what blending the source itself gave.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_BlendMode sourceBlend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(key.texture, &sourceBlend);
    SDL_SetTextureBlendMode(key.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(key.texture, key.tint.r, key.tint.g, key.tint.b);
    SDL_SetTextureAlphaMod(key.texture, key.tint.a);
    const SDL_Rect whole{0, 0, key.w, key.h};
    const int drawn = key.flip == SDL_FLIP_NONE ? SDL_RenderCopy(renderer_, key.texture, &key.src, &whole)
                                                : SDL_RenderCopyEx(renderer_, key.texture, &key.src, &whole, 0, nullptr, key.flip);
    SDL_SetTextureColorMod(key.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(key.texture, 255);
    SDL_SetTextureBlendMode(key.texture, sourceBlend);
    SDL_RenderFlush(renderer_);
    if (drawn != 0) {
        SDL_DestroyTexture(t);
        return false;
    }
    // Its strips, read off the made pixels once; and where the software copies can read a
    // texture's pixels only if it is a streaming one, the copy is kept in one of those.
    std::vector<uint32_t> pixels(static_cast<size_t>(key.w) * static_cast<size_t>(key.h));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), key.w * 4) == 0) {
        if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), key.w, key.h, 32, key.w * 4, SDL_PIXELFORMAT_ARGB8888)) {
            c.strips = FindStrips(s);
            if (PixelTextureAccess(renderer_) == SDL_TEXTUREACCESS_STREAMING) {
                if (SDL_Texture* readable = CreatePixelTexture(renderer_, s)) {
                    SDL_DestroyTexture(t);
                    t = readable;
                }
            }
            SDL_FreeSurface(s);
        }
    }
    ++made_;
    c.texture = t;
    return true;
}

void BakedCopies::Free(Copy& c) {
    if (!c.texture) return;
    int w = 0, h = 0;
    SDL_QueryTexture(c.texture, nullptr, nullptr, &w, &h);
    bytes_ -= static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    SDL_DestroyTexture(c.texture);
    c.texture = nullptr;
}

BakedCopies::Key BakedCopies::Picture(Key k) {
    k.w = k.h = 0;
    return k;
}

void BakedCopies::EndFrame(bool sourcesChanged) {
    latest_.clear();
    for (const auto& [key, copy] : copies_) {
        uint64_t& last = latest_[Picture(key)];
        last = std::max(last, copy.lastUsed);
    }
    for (auto it = copies_.begin(); it != copies_.end();) {
        const uint64_t used = it->second.lastUsed;
        const bool superseded = used < latest_[Picture(it->first)] && used + supersededFrames <= frame_;
        if (sourcesChanged || used + keepFrames <= frame_ || superseded) {
            Free(it->second);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = asked_.begin(); it != asked_.end();)
        it = sourcesChanged || it->second.last != frame_ ? asked_.erase(it) : std::next(it);
    if (sourcesChanged) toMake_.clear();
}

void BakedCopies::Forget(SDL_Texture* texture) {
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->first.texture == texture) {
            Free(it->second);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = asked_.begin(); it != asked_.end();)
        it = it->first.texture == texture ? asked_.erase(it) : std::next(it);
    toMake_.erase(
        std::remove_if(toMake_.begin(), toMake_.end(), [&](const Key& k) { return k.texture == texture; }),
        toMake_.end());
}

}  // namespace Platform::Sdl
