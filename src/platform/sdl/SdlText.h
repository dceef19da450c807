#pragma once
// Text rasterizing with SDL_ttf. A font family is a fallback chain of font files: each code point
// is drawn with the first font of the chain that provides it, so a string is split into runs by
// font. The default family "rounded" is Comfortaa Bold for Latin, Cyrillic and Vietnamese, then
// DejaVu Sans Bold, then Droid Sans Fallback for Chinese (simplified and traditional) and
// Japanese; "sans" starts with DejaVu Sans instead. Any other family name is a .ttf under the
// asset root put in front of the default chain.
//
// Rendered texts are cached (by text, size, box and layout rules; the colour is a tint applied at
// draw time) and packed into shared atlas pages, which also hold a white block for flat-colour
// quads, so UI quads and texts batch into few draw calls. Sizes are quantized (whole pixels up to
// 40 px, then steps of about 4.4%) and drawn scaled to the exact size, so an animated size does
// not rebuild the text every frame.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/TextBlock.h"
#include "platform/sdl/fast/SdlCover.h"

namespace Platform::Sdl {

// Pages of packed texts (shelf packing). Full pages are all cleared together at the end of a frame.
class TextAtlas {
public:
    // Pages of 4 MiB, made as they are needed: a scene of few pictures keeps few in memory.
    static constexpr int PageSize = 1024;
    static constexpr int MaxPages = 16;
    explicit TextAtlas(SDL_Renderer* renderer);
    ~TextAtlas();
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    struct Region {
        SDL_Texture* page = nullptr;
        SDL_Rect rect{0, 0, 0, 0};
        // Every pixel fully opaque, and the page holds this image alone (sprites only): it may be
        // drawn without blending.
        bool opaqueAlone = false;
        // A picture whose rows are each one colour (a sky): the colour of each row, top first,
        // so the software renderer can fill rows instead of stretching; null for others.
        const std::vector<uint32_t>* rowColours = nullptr;
        // Sprites: which of the image's pixels are fully transparent and which fully opaque, as
        // strips of rows (in its own pixels); null for others.
        const std::vector<Strip>* strips = nullptr;
    };
    // Copies an ARGB8888 surface into a free place; grows a page when needed.
    Region Add(SDL_Surface* surface);
    // The white block of page 0, for flat-colour quads.
    Region White();
    // True when the atlas grew past MaxPages, or a clear was asked for, and it was cleared: every
    // Region is void.
    bool EndFrame();
    // Asks for the atlas to be cleared at the end of the next frame (EndFrame), when what it
    // holds is mostly space nobody draws from any more.
    void ClearAtNextFrameEnd() { clearAsked_ = true; }
    size_t Pages() const { return pages_.size(); }

private:
    struct Shelf {
        int y, height, x;
    };
    struct Page {
        SDL_Texture* texture;
        std::vector<Shelf> shelves;
        int nextY;
    };
    Page& NewPage();
    bool Place(Page& page, int w, int h, SDL_Rect& out);
    void Clear();
    SDL_Renderer* renderer_;
    std::vector<Page> pages_;
    bool clearAsked_ = false;
    std::vector<uint32_t> border_;  // an image framed by its transparent border, for upload
};

// One font file of a chain: the game's own fonts come as bytes read through the file layer, the
// system's (installed by the platform's font packages, outside the asset folder) by path.
struct FontFile {
    std::string name;                          // for messages
    std::filesystem::path path;                // a system font: opened from here
    std::shared_ptr<const std::string> bytes;  // else the font's contents, kept while it is open
};

class FontChain {
public:
    explicit FontChain(std::vector<FontFile> files);
    ~FontChain();
    FontChain(const FontChain&) = delete;
    FontChain& operator=(const FontChain&) = delete;

    size_t Size() const { return fonts_.size(); }
    // The font at `index`, set to `pixelSize`.
    TTF_Font* At(size_t index, int pixelSize);
    // The first font providing the code point, or -1.
    int FontFor(char32_t codepoint);

private:
    std::vector<std::shared_ptr<const std::string>> buffers_;  // outlive the fonts read from them
    std::vector<TTF_Font*> fonts_;
    std::vector<int> sizes_;
    std::unordered_map<char32_t, int> provider_;
};

class TextRenderer {
public:
    TextRenderer(SDL_Renderer* renderer, std::filesystem::path assetRoot);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    struct Rendered {
        TextAtlas::Region region;
        float drawScale = 1;  // texture pixels to screen pixels
        int pixelSize = 0;    // the (quantized) size it was laid out at, after best fit
        int lines = 0;
        int margin = 0;        // transparent border around the content in the region
        int contentWidth = 0;  // the laid-out text's size inside the margin
        int contentHeight = 0;
    };
    // The laid-out text, rasterized once and then served from the cache; null for empty text
    // or when no font is available.
    const Rendered* Render(const TextBlock& block);
    TextAtlas& Atlas() { return atlas_; }
    // True when the atlas was cleared (everything placed in it is gone).
    bool EndFrame();

    // For tests: the runs a line splits into (font index per run), and the code points of a text
    // that no font of the family provides.
    struct Run {
        int font;
        std::u32string text;
    };
    std::vector<Run> SplitRuns(const std::string& family, std::u32string_view text);
    std::vector<char32_t> MissingGlyphs(const std::string& family, std::string_view utf8);
    size_t FontCount(const std::string& family);
    // The lines a text wraps into at this size and width (0: no wrapping), as UTF-8.
    std::vector<std::string> LayoutLines(const std::string& family, std::string_view utf8, int pixelSize,
                                         float wrapWidth);
    int Rasterizations() const { return rasterizations_; }

    static std::u32string DecodeUtf8(std::string_view utf8);
    static std::string EncodeUtf8(std::u32string_view text);
    static int QuantizeSize(float pixelSize);

private:
    struct Line {
        std::u32string text;
        int width;
    };
    FontChain* Family(const std::string& family);
    int Measure(FontChain& chain, std::u32string_view text, int size);
    std::vector<Line> Layout(FontChain& chain, const std::u32string& text, int size, float wrapWidth);
    SDL_Surface* Rasterize(FontChain& chain, const std::vector<Line>& lines, int size, float lineSpacing,
                           TextAnchor alignment, int& margin, int& contentW, int& contentH);
    std::vector<Run> Runs(FontChain& chain, std::u32string_view text);
    int LineHeight(FontChain& chain, int size, float lineSpacing);

    SDL_Renderer* renderer_;
    std::filesystem::path root_;
    TextAtlas atlas_;
    std::unordered_map<std::string, std::unique_ptr<FontChain>> families_;
    struct Entry {
        Rendered rendered;
        uint64_t lastUsed;
    };
    std::unordered_map<std::string, Entry> cache_;
    std::vector<SDL_Texture*> ownTextures_;  // texts too large for an atlas page
    uint64_t frame_ = 0;
    int rasterizations_ = 0;
    uint32_t usedFonts_ = ~0u;  // bit i: font i of the chain is in the text being laid out
    bool ttfStarted_ = false;
};

}  // namespace Platform::Sdl
