// Made copies on SDL's software renderer: a picture that goes through sizes one at a time (a
// button that breathes) keeps a copy of the size it is drawn at, not of every size it passed;
// sizes drawn side by side in every frame keep theirs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/sdl/fast/SdlBake.h"

using Platform::Sdl::BakedCopies;

namespace {

class BakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(target_);
        ASSERT_NE(renderer_, nullptr);
        source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 64, 64);
        ASSERT_NE(source_, nullptr);
    }
    void TearDown() override {
        if (source_) SDL_DestroyTexture(source_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (target_) SDL_FreeSurface(target_);
    }
    // The plate tinted as the menu tints its buttons, shown `w` x `w`.
    BakedCopies::Key Plate(int w, SDL_Color tint = {255, 177, 59, 255}) const {
        BakedCopies::Key k;
        k.texture = source_;
        k.src = {0, 0, 64, 64};
        k.w = k.h = w;
        k.tint = tint;
        return k;
    }
    // One frame that draws these copies: true when every one was drawn from a made copy.
    template <typename... Keys>
    bool Frame(BakedCopies& bakes, const Keys&... keys) {
        bakes.BeginFrame();
        bool made = true;
        ((made = bakes.Find(keys).texture != nullptr && made), ...);
        bakes.EndFrame(false);
        return made;
    }
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* source_ = nullptr;
};

TEST_F(BakeTest, ABreathingPictureKeepsACopyOfTheSizeItIsDrawnAtOnly) {
    BakedCopies bakes(renderer_);
    // Up through eight sizes and down again, each held ten frames, twice: as a breath does.
    int sizes[16];
    for (int i = 0; i < 8; ++i) sizes[i] = sizes[15 - i] = 40 + i;
    int visits = 0, last = 0;
    for (int round = 0; round < 2; ++round) {
        for (int w : sizes) {
            visits += w != last;
            last = w;
            bool drawnFromCopy = false;
            for (int f = 0; f < 10; ++f) drawnFromCopy = Frame(bakes, Plate(w));
            EXPECT_TRUE(drawnFromCopy) << "size " << w << " held ten frames is drawn from its copy";
            EXPECT_LE(bakes.Kept(), 1u) << "size " << w;
            EXPECT_LE(bakes.Bytes(), static_cast<size_t>(w) * w * 4) << "size " << w;
        }
    }
    // Each visit of a size makes it once (those that come back again), a size held on makes nothing.
    EXPECT_EQ(bakes.Made(), visits);
}

TEST_F(BakeTest, SizesDrawnInEveryFrameAndOtherTintsKeepTheirCopies) {
    BakedCopies bakes(renderer_);
    const SDL_Color pink{255, 122, 182, 255};
    // The same picture drawn at two sizes in every frame, and a differently tinted one at a
    // third size that another plate left: none supersedes another.
    for (int f = 0; f < 3; ++f) Frame(bakes, Plate(40), Plate(48), Plate(44, pink));
    for (int f = 0; f < 20; ++f) EXPECT_TRUE(Frame(bakes, Plate(40), Plate(48), Plate(44, pink))) << f;
    EXPECT_EQ(bakes.Kept(), 3u);
    EXPECT_EQ(bakes.Made(), 3);
    // Drawn in every other frame, a size is not taken for one passed.
    for (int f = 0; f < 20; ++f) {
        if (f % 2) Frame(bakes, Plate(40), Plate(48));
        else Frame(bakes, Plate(40));
    }
    EXPECT_TRUE(Frame(bakes, Plate(40), Plate(48)));
    EXPECT_EQ(bakes.Made(), 3);
    // Left for another size, a copy goes after supersededFrames frames; an unused one after keepFrames.
    for (uint64_t f = 0; f <= BakedCopies::supersededFrames; ++f) Frame(bakes, Plate(52));
    EXPECT_EQ(bakes.Kept(), 2u) << "the 52 and the pink 44, whose picture was not drawn since";
    for (uint64_t f = 0; f < BakedCopies::keepFrames; ++f) Frame(bakes, Plate(52));
    EXPECT_EQ(bakes.Kept(), 1u);
}

}  // namespace
