// Pixel probes of the SDL backend: tinted sprites, rotated cameras, letterboxing, render textures
// and PNG encoding, sprite rasterization sizes and batching.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/render/Camera.h"
#include "platform/render/RenderModel.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/sdl/SdlTexture.h"
#include "platform/sdl/RenderFixture.h"

using namespace Platform;
using Platform::Sdl::SpriteCache;
using Platform::Sdl::TextAtlas;
using TestSupport::ColorNear;

namespace {

class RenderTest : public TestSupport::RenderFixture {
protected:
    // A camera of orthographic size 5 at the origin with a black background, plus `objects`.
    bool Load(const std::string& objects, float cameraRotation = 0) {
        return f.Load(R"({"objects": [
            {"name": "Cam", "tag": "MainCamera", "rotation": )" + std::to_string(cameraRotation) + R"(,
             "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#000000"}]})" +
                      (objects.empty() ? "" : ",") + objects + "]}");
    }
    // Renders the main camera into a fresh w x h texture and reads it back.
    Image RenderToTexture(int w, int h) {
        RenderTexture target(w, h);
        Camera* cam = Camera::Main();
        cam->targetTexture = &target;
        EXPECT_TRUE(cam->Render());
        std::optional<Image> image = GraphicsDevice::Current()->ReadPixels(target);
        cam->targetTexture = nullptr;
        EXPECT_TRUE(image.has_value());
        return image ? *image : Image();
    }
};

TEST_F(RenderTest, ASpriteIsTintedByItsColour) {
    // The plate's middle is white, so the tint shows as it is; a flat quad shows its colour.
    ASSERT_TRUE(Load(R"(
        {"name": "Plate", "position": [-4, 0], "components": [{"type": "SpriteRenderer",
            "sprite": "art/showcase/rounded.svg", "color": "#FF8000", "size": [5, 1.5]}]},
        {"name": "Flat", "position": [4, 0], "components": [{"type": "SpriteRenderer", "color": "#3366CC",
            "size": [2, 2]}]})"));
    Image image = RenderToTexture(320, 180);
    // 18 px per world unit, centre at (160, 90).
    EXPECT_TRUE(ColorNear(TestSupport::RenderFixture::RGBAt(image, 160 - 4 * 18, 90), 0xFF8000));
    EXPECT_TRUE(ColorNear(TestSupport::RenderFixture::RGBAt(image, 160 + 4 * 18, 90), 0x3366CC));
    EXPECT_TRUE(ColorNear(TestSupport::RenderFixture::RGBAt(image, 160, 90), 0x000000));
}

TEST_F(RenderTest, AQuadFarLargerThanTheTargetIsCutToItAndStillCoversEveryEdgePixel) {
    // A sky-sized sprite and flat quad reaching far past every side, and one entirely outside.
    ASSERT_TRUE(Load(R"(
        {"name": "Sky", "position": [30, -20], "components": [{"type": "SpriteRenderer",
            "sprite": "art/showcase/rounded.svg", "color": "#FFFFFF", "size": [400, 300], "sortingOrder": 0}]},
        {"name": "Band", "position": [0, -4], "components": [{"type": "SpriteRenderer", "color": "#20C040",
            "size": [500, 2], "sortingOrder": 1}]},
        {"name": "Away", "position": [900, 0], "components": [{"type": "SpriteRenderer", "color": "#FF0000",
            "size": [2, 2], "sortingOrder": 2}]})"));
    Image image = RenderToTexture(320, 180);
    // (Probes count y up from the bottom row.) The plate's white middle fills the target above the
    // band, up to the top row and both side columns.
    for (auto [x, y] : {std::pair{0, 179}, {319, 179}, {160, 179}, {0, 90}, {319, 90}})
        EXPECT_TRUE(ColorNear(TestSupport::RenderFixture::RGBAt(image, x, y), 0xFFFFFF)) << x << "," << y;
    // The band (4 units below the centre, 2 high: rows 0 to 36) spans the full width, down to the
    // bottom row and out to both side columns.
    for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {160, 0}, {0, 18}, {319, 18}})
        EXPECT_TRUE(ColorNear(TestSupport::RenderFixture::RGBAt(image, x, y), 0x20C040)) << x << "," << y;
    EXPECT_EQ(GraphicsDevice::Current()->LastFrameStats().quads, 0u) << "stats belong to the window frame, untouched here";
}

// The menu's sky (a wash of one colour per row) drawn far wider and a little taller than the
// target: the software renderer fills its rows; what shows is what the stretched picture shows.
TEST_F(RenderTest, ASkyWashIsDrawnRowByRowAsTheStretchedPicture) {
    ASSERT_TRUE(Load(R"(
        {"name": "Sky", "position": [3, 0.1], "components": [{"type": "SpriteRenderer",
            "sprite": "art/world/sky.svg", "size": [60, 10.4]}]},
        {"name": "Tinted", "position": [0, 0], "components": [{"type": "SpriteRenderer",
            "sprite": "art/world/sky.svg", "color": "#FF8080", "size": [2, 10.4], "sortingOrder": 1}]})"));
    const Image filled = RenderToTexture(960, 540);
    drawing->SetDirectCopy(false);  // batched triangles, sampling the picture itself
    const Image stretched = RenderToTexture(960, 540);
    int compared = 0;
    for (int y = 0; y < 540; y += 7)
        for (int x : {0, 200, 470, 480, 490, 959}) {
            EXPECT_TRUE(ColorNear(TestSupport::RenderFixture::RGBAt(filled, x, y),
                                  TestSupport::RenderFixture::RGBAt(stretched, x, y), 3))
                << x << "," << y;
            ++compared;
        }
    EXPECT_GT(compared, 400);
    // Bright blue at the top, a pale glow at the bottom, the tint multiplied in.
    EXPECT_TRUE(ColorNear(TestSupport::RenderFixture::RGBAt(filled, 100, 539), 0x5BBEF5, 8));
    EXPECT_TRUE(ColorNear(TestSupport::RenderFixture::RGBAt(filled, 100, 0), 0xE4F6FF, 8));
    EXPECT_TRUE(ColorNear(TestSupport::RenderFixture::RGBAt(filled, 480, 0), 0xE47B80, 8));
}

TEST_F(RenderTest, ARotatedCameraShowsTheWorldTurnedTheOtherWay) {
    ASSERT_TRUE(Load(R"({"name": "Red", "position": [3, 0], "components": [{"type": "SpriteRenderer",
        "color": "#FF0000", "size": [1, 1]}]})", 90));
    Image image = RenderToTexture(320, 180);
    // The camera turned a quarter counter-clockwise: the point 3 units to the right shows 3 units
    // below the centre, and nothing is left on the right.
    EXPECT_TRUE(ColorNear(TestSupport::RenderFixture::RGBAt(image, 160, 90 - 3 * 18), 0xFF0000));
    EXPECT_TRUE(ColorNear(TestSupport::RenderFixture::RGBAt(image, 160 + 3 * 18, 90), 0x000000));
}

TEST_F(RenderTest, AWindowOutsideTheAspectRangeGetsBlackBarsAndTheDesignAreaStaysVisible) {
    ASSERT_TRUE(f.Load(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "orthographicSize": 5,
            "backgroundColor": "#2040A0"}]},
        {"name": "RightEdge", "position": [8.6, 0], "components": [{"type": "SpriteRenderer", "color": "#FFFF00",
            "size": [0.4, 0.4]}]}
    ]})"));
    struct Case {
        const char* name;
        int w, h;
        int barX, barY;  // a pixel that must be a bar (-1: none expected)
    };
    const Case cases[] = {
        {"square: letterbox", 400, 400, 200, 20},
        {"4:3 tablet: no bars", 400, 300, -1, -1},
        {"19.5:9 phone: no bars", 520, 240, -1, -1},
        {"ultra-wide: pillarbox", 800, 200, 10, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = DrawScreen(c.w, c.h);
        if (c.barX >= 0) {
            EXPECT_TRUE(ColorNear(RGBAt(image, c.barX, c.barY), 0x000000));
            EXPECT_TRUE(ColorNear(RGBAt(image, c.w - 1 - c.barX, c.h - 1 - c.barY), 0x000000));
        }
        EXPECT_TRUE(ColorNear(RGBAt(image, c.w / 2, c.h / 2), 0x2040A0));
        // The marker near the right end of the 16:9 design rectangle is inside at every aspect.
        Vector2 marker = Camera::Main()->WorldToScreen({8.6f, 0, 0}, {float(c.w), float(c.h)});
        EXPECT_LT(marker.x, c.w - 1);
        EXPECT_TRUE(ColorNear(RGBAt(image, int(marker.x), int(marker.y)), 0xFFFF00));
    }
}

TEST_F(RenderTest, ARenderTextureReadsBackAsArgbAndEncodesToAPng) {
    ASSERT_TRUE(Load(R"({"name": "Green", "components": [{"type": "SpriteRenderer", "color": "#00C040",
        "size": [4, 4]}]})"));
    Image image = RenderToTexture(64, 36);
    ASSERT_EQ(image.Width(), 64);
    ASSERT_EQ(image.Height(), 36);
    EXPECT_EQ(image.GetPixelARGB(32, 18) >> 24, 0xFFu);
    EXPECT_TRUE(ColorNear(image.GetPixelARGB(32, 18), 0x00C040));

    std::vector<uint8_t> png = image.EncodeToPNG();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin(), png.begin() + 4), "\x89PNG");
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    SDL_Surface* decoded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    ASSERT_NE(decoded, nullptr);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    ASSERT_NE(argb, nullptr);
    EXPECT_EQ(argb->w, 64);
    EXPECT_EQ(argb->h, 36);
    for (int y : {0, 18, 35})
        for (int x : {0, 32, 63}) {
            uint32_t p = static_cast<uint32_t*>(argb->pixels)[y * (argb->pitch / 4) + x];
            EXPECT_EQ(p, image.GetPixelARGB(x, y)) << x << "," << y;
        }
    SDL_FreeSurface(argb);
}

TEST_F(RenderTest, EncodingAnEmptyImageFailsLoudly) {
    EXPECT_TRUE(Image().EncodeToPNG().empty());
    EXPECT_TRUE(f.log.Contains("EncodeToPNG"));
}

TEST_F(RenderTest, FlipMirrorsTheSprite) {
    // The star's face looks the same either way, so probe the flat left/right halves of a PNG-free
    // case: the plate's lower lip is darker on the bottom; flipped in y it is on top.
    ASSERT_TRUE(Load(R"({"name": "Plate", "components": [{"type": "SpriteRenderer",
        "sprite": "art/showcase/rounded.svg", "size": [10, 3], "flipY": true}]})"));
    Image flipped = RenderToTexture(320, 180);
    f.Get<SpriteRenderer>("/Plate")->flipY = false;
    Image upright = RenderToTexture(320, 180);
    // Just inside the top and bottom borders (3 units = 54 px high, centred at y 90).
    uint32_t flippedTop = RGBAt(flipped, 160, 90 + 25), uprightTop = RGBAt(upright, 160, 90 + 25);
    uint32_t flippedBottom = RGBAt(flipped, 160, 90 - 25), uprightBottom = RGBAt(upright, 160, 90 - 25);
    EXPECT_EQ(flippedTop, uprightBottom);
    EXPECT_EQ(flippedBottom, uprightTop);
    EXPECT_NE(uprightTop, uprightBottom);
}

TEST_F(RenderTest, AZoomRasterizesOffTheFrameAndReusesWhatWasDrawnOnTheWayBack) {
    ASSERT_TRUE(Load(R"({"name": "Star", "components": [{"type": "SpriteRenderer", "sprite": "art/showcase/star",
        "size": [2, 2]}]})"));
    auto& sprites = drawing->Sprites();
    sprites.SetDeterministic(true);
    EXPECT_EQ(sprites.BucketHeight(100), sprites.BucketHeight(104));
    EXPECT_LT(sprites.BucketHeight(100), sprites.BucketHeight(200));
    EXPECT_GE(sprites.BucketHeight(100), 100);
    auto* star = f.Find("/Star");
    for (int frame = 0; frame < 10; ++frame) {
        star->SetLocalScale({1 + frame * 0.002f, 1 + frame * 0.002f, 1});  // a slow zoom
        DrawScreen(320, 180);
    }
    // The first size is made before the first frame; small changes keep it (hysteresis).
    EXPECT_EQ(sprites.Rasterizations(), 1);
    EXPECT_EQ(sprites.BlockingRasterizations(), 1);
    // A jump: the frame draws the old picture while the bucket that covers the new size is made
    // on the side, taken a fixed number of frames later (deterministic mode). The size then stays:
    // once at rest, its exact size is made the same way.
    star->SetLocalScale({3, 3, 1});
    DrawScreen(320, 180);
    EXPECT_EQ(sprites.Pending(), 1u);
    for (uint64_t i = 0; i < SpriteCache::resultLatency; ++i) DrawScreen(320, 180);
    EXPECT_EQ(sprites.Rasterizations(), 2);
    for (uint64_t i = 0; i < SpriteCache::restFrames + SpriteCache::resultLatency; ++i) DrawScreen(320, 180);
    EXPECT_EQ(sprites.Pending(), 0u);
    EXPECT_EQ(sprites.Rasterizations(), 3);
    // Back and forth between the two sizes: what was drawn is reused, nothing new is made.
    for (float scale : {1.0f, 3.0f, 1.0f, 3.0f}) {
        star->SetLocalScale({scale, scale, 1});
        for (int i = 0; i < 3; ++i) DrawScreen(320, 180);
    }
    EXPECT_EQ(sprites.Rasterizations(), 3);
    EXPECT_EQ(sprites.BlockingRasterizations(), 1);
}

// A zoom announced before the camera moves (as a tap does): the sizes the zoom will ask for are
// made on the side from that frame on, and when the zoom asks for each it is the one made; the
// frames are the very frames drawn without the announcement (deterministic mode), a picture the
// zoom leaves behind included.
TEST_F(RenderTest, AnAnnouncedZoomMakesItsSizesAheadAndDrawsTheSameFrames) {
    ASSERT_TRUE(Load(R"(
        {"name": "Star", "position": [0.5, 0.25], "components": [{"type": "SpriteRenderer", "sprite": "art/showcase/star.svg",
            "size": [2, 2]}]},
        {"name": "Side", "position": [7, -2], "components": [{"type": "SpriteRenderer", "sprite": "art/showcase/chick.svg",
            "size": [2, 2]}]})"));
    Camera* cam = Camera::Main();
    SceneObject* rig = cam->Owner();
    const Camera::View to{{0.5f, 0.25f, 0}, Quaternion::Identity(), 2};
    constexpr int kFrames = 48, kRest = 2 * static_cast<int>(SpriteCache::restFrames);
    auto draw = [&](Sdl::SdlRenderer& r) {
        if (screen) SDL_DestroyTexture(screen);
        screen = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 320, 180);
        SDL_SetRenderTarget(renderer, screen);
        r.DrawFrame(320, 180);
        std::optional<Image> image = r.ReadCurrentTarget(320, 180);
        SDL_SetRenderTarget(renderer, nullptr);
        return image ? image->Pixels() : std::vector<uint32_t>();
    };
    // Two frames at rest, the zoom in straight to `to` (announced or not), then the camera at rest there.
    auto play = [&](Sdl::SdlRenderer& r, bool announce) {
        r.Sprites().SetDeterministic(true);
        rig->SetPosition({0, 0, -10});
        cam->orthographicSize = 5;
        std::vector<std::vector<uint32_t>> frames;
        frames.push_back(draw(r));
        if (announce) cam->AnnounceView(to);
        frames.push_back(draw(r));
        if (announce) {
            EXPECT_GT(r.Sprites().PendingAhead(), 0u) << "asked for in the frame of the announcement";
            EXPECT_EQ(rig->Position(), Vector3(0, 0, -10));
            EXPECT_FALSE(cam->TakeAnnouncedView()) << "taken by that frame";
        }
        for (int i = 1; i <= kFrames + kRest; ++i) {
            const float t = std::min(1.0f, static_cast<float>(i) / kFrames);
            rig->SetPosition(Vector3::Lerp({0, 0, -10}, {to.position.x, to.position.y, -10}, t));
            cam->orthographicSize = Mathf::Lerp(5, to.orthographicSize, t);
            frames.push_back(draw(r));
        }
        return frames;
    };
    auto& ahead = drawing->Sprites();
    const std::vector<std::vector<uint32_t>> announced = play(*drawing, true);
    Sdl::SdlRenderer plainRenderer(renderer, f.runtime);
    const std::vector<std::vector<uint32_t>> plain = play(plainRenderer, false);
    auto& made = plainRenderer.Sprites();
    ASSERT_EQ(announced.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) ASSERT_TRUE(announced[i] == plain[i]) << "frame " << i;
    // Without the announcement the zoom made several sizes after the two first ones (buckets on the
    // way, then the exact size at rest): each of them was the one made ahead.
    ASSERT_GE(made.Rasterizations(), 2 + 3);
    EXPECT_EQ(ahead.AheadUsed(), made.Rasterizations() - 2);
    EXPECT_EQ(ahead.Rasterizations(), made.Rasterizations());
    EXPECT_EQ(ahead.PendingAhead(), 0u) << "nothing asked that the zoom did not want";
    EXPECT_EQ(ahead.BlockingRasterizations(), 2) << "only the first sizes were made while a frame waited";
    EXPECT_EQ(made.BlockingRasterizations(), 2);
}

TEST_F(RenderTest, ASpriteAtRestIsDrawnPixelForPixelAsRasterized) {
    // The star drawn at its exact size on whole pixels equals the rasterized picture blended
    // over the background: no stretch, no half-pixel shift.
    ASSERT_TRUE(Load(R"({"name": "Star", "position": [0.013, -0.021], "components": [{"type": "SpriteRenderer",
        "sprite": "art/showcase/star.svg", "size": [3, 3]}]})"));
    Image screen = DrawScreen(320, 180);
    // 3 units of a 10-unit-high view at 180 px: 54 px.
    SDL_RWops* rw = SDL_RWFromFile((std::string(BRINDLE_ASSETS) + "/art/showcase/star.svg").c_str(), "rb");
    SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, 0, 54);
    SDL_RWclose(rw);
    ASSERT_NE(raw, nullptr);
    SDL_Surface* star = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_EQ(star->h, 54);
    int left = static_cast<int>(std::lround((320 - star->w) / 2.0 + 0.013 * 18)), top = static_cast<int>(std::lround((180 - 54) / 2.0 + 0.021 * 18));
    int mismatches = 0;
    for (int y = 0; y < star->h; ++y)
        for (int x = 0; x < star->w; ++x) {
            uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(star->pixels) + y * star->pitch)[x];
            uint32_t a = p >> 24;
            auto over = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255; };
            uint32_t expected = (over(16) << 16) | (over(8) << 8) | over(0);
            uint32_t got = screen.GetPixelARGB(left + x, top + y) & 0xFFFFFF;
            for (int shift : {16, 8, 0})
                if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 2) {
                    ++mismatches;
                    break;
                }
        }
    SDL_FreeSurface(star);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(RenderTest, TheDiskCacheServesAPictureAgainAndIgnoresADamagedFile) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("brindle-sprites-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    auto draw = [&] {
        SpriteCache cache(renderer, BRINDLE_ASSETS, folder);
        TextAtlas::Region r = cache.Get("art/showcase/star.svg", 80);
        EXPECT_NE(r.page, nullptr);
        EXPECT_EQ(r.rect.h, 80);
        return std::pair{cache.Rasterizations(), cache.DiskCacheHits()};
    };
    EXPECT_EQ(draw(), (std::pair{1, 0}));
    EXPECT_EQ(draw(), (std::pair{0, 1}));
    // A damaged file (cut short, or a byte changed) is made again, and replaced.
    for (auto damage : {+[](std::string& b) { b.resize(b.size() / 2); }, +[](std::string& b) { b[b.size() - 3] ^= 0x5A; }}) {
        ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
        std::filesystem::path file = std::filesystem::directory_iterator(folder)->path();
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        damage(bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(draw(), (std::pair{1, 0}));
        EXPECT_EQ(draw(), (std::pair{0, 1}));
    }
    std::filesystem::remove_all(folder);
}

TEST_F(RenderTest, MissingAndUnsafeSpritesAreLoggedOnceAndSkipped) {
    ASSERT_TRUE(Load(R"(
        {"name": "Missing", "components": [{"type": "SpriteRenderer", "sprite": "art/nothing_here"}]},
        {"name": "Outside", "components": [{"type": "SpriteRenderer", "sprite": "../secret.png"}]},
        {"name": "Gif", "components": [{"type": "SpriteRenderer", "sprite": "art/showcase/star.gif"}]})"));
    DrawScreen(100, 100);
    DrawScreen(100, 100);
    EXPECT_EQ(f.log.Count(LogLevel::Error), 3u);
    EXPECT_TRUE(f.log.Contains("not a path inside the asset folder"));
    EXPECT_TRUE(f.log.Contains("unsupported image type"));
}

TEST_F(RenderTest, AFewTexturesCostAFewTextureChangesWhateverTheSpriteCount) {
    std::string objects;
    for (int i = 0; i < 300; ++i) {
        // Three layers: flat quads, stars, chicks; each layer one texture.
        const char* sprite = i < 100 ? "" : i < 200 ? "art/showcase/star.svg" : "art/showcase/chick.svg";
        int order = i < 100 ? 0 : i < 200 ? 1 : 2;
        if (!objects.empty()) objects += ",";
        objects += R"({"name": "S)" + std::to_string(i) + R"(", "position": [)" + std::to_string(-8 + (i % 40) * 0.4f) +
                   "," + std::to_string(-4 + (i / 40)) + R"(], "components": [{"type": "SpriteRenderer", "sprite": ")" +
                   sprite + R"(", "sortingOrder": )" + std::to_string(order) + R"(, "size": [0.5, 0.5]}]})";
    }
    objects += R"(, {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [600, 400]}, {"type": "Image"}], "children": [
            {"name": "A", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "One"}]},
            {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image", "color": "#FF0000"}]},
            {"name": "C", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Two"}]}]}]})";
    ASSERT_TRUE(Load(objects));
    drawing->SetDirectCopy(false);  // batched, as a GPU renderer draws
    DrawScreen(640, 360);
    RenderStats stats = GraphicsDevice::Current()->LastFrameStats();
    EXPECT_EQ(stats.quads, 300 + 4);
    // Flat quads, both sprites (small enough for the atlas) and the UI's texts all come from the
    // one atlas page: a single texture for the whole frame.
    EXPECT_EQ(stats.textureChanges, 1);
    EXPECT_EQ(stats.drawCalls, 1);
}

TEST(SpriteDiskCache, PruningRemovesThePicturesUsedLongestAgoAndNothingElse) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("brindle-prune-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < 5; ++i) {  // 5 pictures of 1,000 bytes, the first used longest ago
        fs::path f = folder / ("p" + std::to_string(i) + ".argb");
        std::ofstream(f, std::ios::binary) << std::string(1000, 'x');
        fs::last_write_time(f, now - std::chrono::hours(10 - i));
    }
    std::ofstream(folder / "notes.txt") << std::string(5000, 'y');  // not ours
    SpriteCache::PruneDiskCache(folder, 2500);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fs::exists(folder / ("p" + std::to_string(i) + ".argb")), i >= 3) << i;
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    SpriteCache::PruneDiskCache(folder / "missing", 0);  // no folder: nothing happens
    fs::remove_all(folder);
}

}  // namespace

namespace {
// Pixels of two frames more than `tolerance` apart on some channel.
int Mismatches(const Image& a, const Image& b, int tolerance) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!ColorNear(a.GetPixelARGB(x, y) & 0xFFFFFF, b.GetPixelARGB(x, y) & 0xFFFFFF, tolerance)) ++n;
    return n;
}
}  // namespace

// A tinted, mirrored picture drawn out of its proportions and a tinted label cost SDL's slowest
// blitters every frame; once drawn the same way two frames in a row they are made once and copied
// 1:1, and the frame looks as it did. The label, drawn in its proportions a little larger than
// rasterized, waits as long as a picture waits for its exact raster at rest. A picture mirrored
// alone at its own size (the hill) needs no copy: it is copied mirrored.
TEST_F(RenderTest, TintedMirroredOrResizedCopiesAreMadeOnceAndLookTheSame) {
    ASSERT_TRUE(Load(R"(
        {"name": "Star", "position": [-3, 1], "components": [{"type": "SpriteRenderer", "sprite": "art/showcase/star.svg",
            "color": "#FF8040", "size": [5, 3], "flipX": true}]},
        {"name": "Hill", "position": [3, -2], "components": [{"type": "SpriteRenderer", "sprite": "art/world/hills_near.svg",
            "size": [6, 2], "flipX": true, "sortingOrder": 1}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [300, 80], "anchoredPosition": [0, 200]},
                {"type": "Text", "text": "Numbers", "color": "#2B2340"}]}]})"));
    const Image first = DrawScreen(640, 360);
    EXPECT_EQ(drawing->Bakes().Made(), 0);
    DrawScreen(640, 360);
    DrawScreen(640, 360);
    EXPECT_EQ(drawing->Bakes().Made(), 1);  // the star; the mirrored hill is copied mirrored
    for (uint64_t i = 0; i < SpriteCache::restFrames + SpriteCache::resultLatency; ++i) DrawScreen(640, 360);
    const Image made = DrawScreen(640, 360);
    EXPECT_EQ(drawing->Bakes().Made(), 2);  // and the label
    EXPECT_EQ(Mismatches(first, made, 2), 0);
    // Nothing new is made while nothing changes; copies no longer drawn are freed in time.
    const int made3 = drawing->Bakes().Made();
    for (int i = 0; i < 5; ++i) DrawScreen(640, 360);
    EXPECT_EQ(drawing->Bakes().Made(), made3);
    EXPECT_GE(drawing->Bakes().Kept(), 2u);
    for (const char* name : {"/Star", "/Hill", "/Canvas"}) f.Find(name)->SetActive(false);
    for (uint64_t i = 0; i <= Platform::Sdl::BakedCopies::keepFrames; ++i) DrawScreen(64, 36);
    EXPECT_EQ(drawing->Bakes().Kept(), 0u);
}

// The landscape's layers, the far hills under the near ones (mirrored) under the meadow.
constexpr const char* kLandscape = R"(
        {"name": "Far", "position": [0.5, 0.5], "components": [{"type": "SpriteRenderer", "sprite": "art/world/hills_far.svg",
            "size": [12, 4]}]},
        {"name": "Near", "position": [-1, -0.5], "components": [{"type": "SpriteRenderer", "sprite": "art/world/hills_near.svg",
            "size": [12, 4], "flipX": true, "sortingOrder": 1}]},
        {"name": "Meadow", "position": [0, -3.5], "components": [{"type": "SpriteRenderer", "sprite": "art/world/meadow.svg",
            "size": [18, 6], "sortingOrder": 2}]})";

// The landscape's layers drawn 1:1, the meadow's opaque ground over the hills' lower part and
// the near hills over the far ones: what is covered is not drawn, opaque runs are copied, and the
// frame is the frame of every picture drawn whole, by copies and by batched triangles alike.
TEST_F(RenderTest, PicturesCoveredByOpaqueGroundAreLeftOutAndTheFrameIsUnchanged) {
    ASSERT_TRUE(Load(kLandscape));
    DrawScreen(320, 180);
    const Image copied = DrawScreen(320, 180);
    EXPECT_GT(GraphicsDevice::Current()->LastFrameStats().leftOut, 0);
    drawing->SetLeaveOut(false);
    const Image copiedWhole = DrawScreen(320, 180);
    EXPECT_EQ(GraphicsDevice::Current()->LastFrameStats().leftOut, 0);
    EXPECT_EQ(Mismatches(copied, copiedWhole, 0), 0);
    drawing->SetDirectCopy(false);
    const Image batchedWhole = DrawScreen(320, 180);
    drawing->SetLeaveOut(true);
    const Image batched = DrawScreen(320, 180);
    EXPECT_GT(GraphicsDevice::Current()->LastFrameStats().leftOut, 0);
    EXPECT_EQ(Mismatches(batched, batchedWhole, 2), 0);
    EXPECT_EQ(Mismatches(copied, batched, 3), 0);
}

// Stretched (a zoom, sizes not yet rasterized), the landscape's layers are drawn in bands: what
// the meadow's ground and the near hills hide is left out, and the frame is the frame of every
// layer stretched whole by SDL.
TEST_F(RenderTest, AStretchedLandscapeLeavesOutWhatIsHiddenAndTheFrameIsUnchanged) {
    ASSERT_TRUE(Load(R"(
        {"name": "Far", "position": [0.5, 0.5], "components": [{"type": "SpriteRenderer", "sprite": "art/world/hills_far.svg",
            "size": [12, 4]}]},
        {"name": "Near", "position": [-1, -0.5], "components": [{"type": "SpriteRenderer", "sprite": "art/world/hills_near.svg",
            "size": [12, 4], "sortingOrder": 1}]},
        {"name": "Knoll", "position": [4.5, 0.3], "components": [{"type": "SpriteRenderer", "sprite": "art/world/hills_near.svg",
            "size": [4.5, 1.5], "sortingOrder": 1}]},
        {"name": "Meadow", "position": [0, -3.5], "components": [{"type": "SpriteRenderer", "sprite": "art/world/meadow.svg",
            "size": [18, 6], "sortingOrder": 2}]})"));
    drawing->Sprites().SetDeterministic(true);
    for (uint64_t i = 0; i < SpriteCache::restFrames + SpriteCache::resultLatency + 3; ++i) DrawWindow(640, 360);
    // A step of a zoom: every layer 3% larger than its raster. A knoll ends inside the view, over
    // the far hills; the meadow reaches past the view's edges.
    for (const char* name : {"/Far", "/Near", "/Knoll", "/Meadow"}) f.Find(name)->SetLocalScale({1.03f, 1.03f, 1});
    const uint64_t stretches = drawing->Soft().Stretches();
    const Image own = DrawWindow(640, 360);
    EXPECT_GT(drawing->Soft().Stretches(), stretches + 3) << "drawn in bands";
    EXPECT_GT(GraphicsDevice::Current()->LastFrameStats().leftOut, 0);
    drawing->SetSoftCopies(false);
    const Image whole = DrawWindow(640, 360);
    drawing->SetSoftCopies(true);
#if defined(__x86_64__)
    EXPECT_EQ(Mismatches(own, whole, 0), 0);
#else
    EXPECT_EQ(Mismatches(own, whole, 1), 0);
#endif
}

// The background is not filled under a sky that covers the whole view first, and is where the
// sky leaves any of it uncovered (never last frame's pixels).
TEST_F(RenderTest, TheBackgroundShowsWhereverTheSkyLeavesTheViewUncovered) {
    ASSERT_TRUE(f.Load(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#FF0000"}]},
        {"name": "Sky", "components": [{"type": "SpriteRenderer", "sprite": "art/world/sky.svg", "size": [40, 30]}]}]})"));
    Image covered = DrawScreen(320, 180);
    for (auto [x, y] : {std::pair{0, 0}, {319, 179}, {160, 90}}) EXPECT_NE(RGBAt(covered, x, y), 0xFF0000u) << x << "," << y;
    EXPECT_GT(drawing->Sprites().Get("art/world/sky.svg", 540).rect.h, SpriteCache::atlasMaxSide) << "a texture of its own";
    f.Find("/Sky")->SetLocalPosition({0, 13, 0});  // its lower edge 3 units above the view's bottom
    Image uncovered = DrawScreen(320, 180);
    EXPECT_EQ(RGBAt(uncovered, 160, 0), 0xFF0000u);
    EXPECT_EQ(RGBAt(uncovered, 0, 10), 0xFF0000u);
    EXPECT_NE(RGBAt(uncovered, 160, 179), 0xFF0000u);
}

// Onto the window, the software renderer's copies (1:1, tinted, stretched, turned) are made by
// the backend's own blitter: the frame is the frame SDL draws, to the bit, with the letterbox's
// bars cutting what lies outside the display area.
TEST_F(RenderTest, CopiesOntoTheWindowDrawTheFrameThatSdlDraws) {
    ASSERT_TRUE(Load(std::string(kLandscape) + R"(,
        {"name": "Star", "position": [-8.9, 1], "components": [{"type": "SpriteRenderer", "sprite": "art/showcase/star.svg",
            "color": "#FF8040", "size": [3, 3], "sortingOrder": 3}]},
        {"name": "Star2", "position": [-10.5, -1], "components": [{"type": "SpriteRenderer", "sprite": "art/showcase/star.svg",
            "color": "#40FF80", "size": [3, 3], "sortingOrder": 3}]},
        {"name": "Plate", "position": [4, 3], "components": [{"type": "SpriteRenderer", "sprite": "art/showcase/rounded.svg",
            "size": [5, 1.5], "sortingOrder": 4}]},
        {"name": "Tinted", "position": [4, 1], "components": [{"type": "SpriteRenderer", "sprite": "art/showcase/rounded.svg",
            "color": "#FF8000C0", "size": [5, 1.5], "sortingOrder": 4}]},
        {"name": "Swaying", "position": [-3, -2], "rotation": 7.5, "components": [{"type": "SpriteRenderer",
            "sprite": "art/showcase/star.svg", "size": [4, 4], "sortingOrder": 5}]},
        {"name": "Turned", "position": [9.5, -4], "rotation": -33, "components": [{"type": "SpriteRenderer",
            "sprite": "art/showcase/rounded.svg", "color": "#4080FFA0", "size": [5, 1.5], "sortingOrder": 5}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [300, 80], "anchoredPosition": [0, 200]},
                {"type": "Text", "text": "Numbers", "color": "#FFFFFF"}]},
            {"name": "Dark", "components": [{"type": "RectTransform", "sizeDelta": [300, 80], "anchoredPosition": [0, -300]},
                {"type": "Text", "text": "Colors", "color": "#FFC04080"}]}]})"));
    // Results taken at fixed frames, so the frames compared come after the same ones on a busy
    // machine too.
    drawing->Sprites().SetDeterministic(true);
    // The tinted stars' made copies straddle the left edge: of the screen at 16:9, of the display
    // area (a bar beside it) at 420x120.
    for (auto [w, h] : {std::pair{320, 180}, {420, 120}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // Exact rasters for the new size once it has rested, copies made.
        for (uint64_t i = 0; i < SpriteCache::restFrames + SpriteCache::resultLatency + 3; ++i) DrawWindow(w, h);
        const uint64_t before = drawing->Soft().Copies(), turned = drawing->Soft().Quads();
        const Image own = DrawWindow(w, h);
        EXPECT_GT(drawing->Soft().Copies(), before);
        EXPECT_EQ(drawing->Soft().Quads(), turned + 2);
        drawing->SetSoftCopies(false);
        const uint64_t unused = drawing->Soft().Copies();
        const Image sdl = DrawWindow(w, h);
        EXPECT_EQ(drawing->Soft().Copies(), unused);
        drawing->SetSoftCopies(true);
#if defined(__x86_64__)
        EXPECT_EQ(Mismatches(own, sdl, 0), 0);
#else
        EXPECT_EQ(Mismatches(own, sdl, 1), 0);  // SDL's own blitter rounds differently there
#endif
        EXPECT_EQ(Mismatches(own, DrawScreen(w, h), 0), 0) << "the same frame drawn into a texture, by SDL";
    }
    // The labels are stretched a little until their made copies come; the first frame drawn by a
    // renderer of its own each way is the same.
    auto firstFrame = [&](bool soft) {
        device.reset();
        drawing = std::make_unique<Platform::Sdl::SdlRenderer>(renderer, f.runtime);
        device = std::make_unique<Platform::ScopedGraphicsDevice>(drawing.get());
        drawing->SetSoftCopies(soft);
        return DrawWindow(352, 198);
    };
    const Image own = firstFrame(true);
    EXPECT_GE(drawing->Soft().Stretches(), 2u);
    const Image sdl = firstFrame(false);
#if defined(__x86_64__)
    EXPECT_EQ(Mismatches(own, sdl, 0), 0);
#else
    EXPECT_EQ(Mismatches(own, sdl, 1), 0);
#endif
}

// A picture drawn 1:1 on whole pixels that crosses an edge of the window keeps, in what shows of
// it, the pixels it has inside: it is copied whole and cut by the edge, not cut first and
// resampled by where the edge falls. The same star inside and across each edge, by whole pixels.
TEST_F(RenderTest, APictureOnWholePixelsAcrossTheWindowsEdgeKeepsItsPixels) {
    ASSERT_TRUE(Load(R"({"name": "Star", "position": [0.013, -0.021], "components": [{"type": "SpriteRenderer",
        "sprite": "art/showcase/star.svg", "size": [3, 3]}]})"));
    drawing->Sprites().SetDeterministic(true);
    constexpr int w = 640, h = 360, unit = 36;  // 36 pixels a world unit; the star 108 pixels
    SceneObject* star = f.Find("/Star");
    const Vector3 home = star->Position();
    auto drawAt = [&](int dx, int dyDown) {
        star->SetLocalPosition({home.x + static_cast<float>(dx) / unit, home.y - static_cast<float>(dyDown) / unit, home.z});
        for (uint64_t i = 0; i < SpriteCache::restFrames + SpriteCache::resultLatency + 3; ++i) DrawWindow(w, h);
        return DrawWindow(w, h);
    };
    const Image inside = drawAt(0, 0);
    struct Case {
        const char* edge;
        int dx, dyDown;  // the move from the middle, pixels (y down)
    };
    const Case cases[] = {{"bottom", 7, 203}, {"top", -11, -197}, {"left", -331, 5}, {"right", 313, -3},
                          {"bottom right corner", 301, 171}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        const Image moved = drawAt(c.dx, c.dyDown);
        int compared = 0, mismatches = 0, lit = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int fromX = x - c.dx, fromY = y - c.dyDown;
                if (fromX < 0 || fromY < 0 || fromX >= w || fromY >= h) continue;
                const uint32_t want = inside.GetPixelARGB(fromX, fromY) & 0xFFFFFF;
                ++compared;
                lit += want != 0;
                if ((moved.GetPixelARGB(x, y) & 0xFFFFFF) != want) ++mismatches;
            }
        EXPECT_GT(lit, 200) << "part of the star shows";
        EXPECT_EQ(mismatches, 0) << "of " << compared;
    }
}
