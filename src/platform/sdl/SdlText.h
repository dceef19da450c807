#pragma once
// Text rasterizing with SDL_ttf. A font family is a fallback chain of font files: each code point
// is drawn with the first font of the chain that provides it, so a string is split into runs by
// font. The chain is the family's in the text's language (TextBlock::language): the default
// family "rounded" and "sans" are built in (platform/sdl/SdlFonts.h: Latin fonts, then the
// language's own Han font); any other family name is a .ttf under the asset root put in front of
// the default chain.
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
#include "platform/sdl/SdlFonts.h"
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
    // Whether an image up to `h` pixels high fits on a page it has, on a shelf of its own, without
    // a new page.
    bool HasRoomFor(int h) const;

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

class FontChain {
public:
    explicit FontChain(std::vector<FontFile> files);
    ~FontChain();
    FontChain(const FontChain&) = delete;
    FontChain& operator=(const FontChain&) = delete;

    size_t Size() const { return fonts_.size(); }
    const std::string& Name(size_t index) const { return names_[index]; }
    // The font at `index`, set to `pixelSize`.
    TTF_Font* At(size_t index, int pixelSize);
    // The first font providing the code point, or -1.
    int FontFor(char32_t codepoint);
    // The font of the text language's own Han forms (FontFile::hanForms), or -1.
    int HanFont() const { return hanFont_; }
    bool Provides(size_t index, char32_t codepoint) const;

  private:
    std::vector<std::shared_ptr<const std::string>> buffers_;  // outlive the fonts read from them
    std::vector<TTF_Font*> fonts_;
    std::vector<std::string> names_;
    std::vector<int> sizes_;
    std::unordered_map<char32_t, int> provider_;
    int hanFont_ = -1;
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
    const TextAtlas& Atlas() const { return atlas_; }
    // True when the atlas was cleared (everything placed in it is gone).
    bool EndFrame();
    // Closes every font family and drops the rendered texts, so the next texts open the fonts
    // again and find font files that have appeared since (a language's package in the browser).
    // Between frames only: what this frame drew refers to the rendered texts.
    void ForgetFonts();
    // System font files (by path) that are not there yet but will come (the browser fetches them
    // after the first frame): until ForgetFonts, a chain leaves them out without a warning. A path
    // that is there is opened as usual.
    void ExpectFonts(std::vector<std::string> paths) { expected_ = std::move(paths); }

    // For tests: the runs a line splits into (font index per run), and the code points of a text
    // that no font of the family provides; `language` as TextBlock::language.
    struct Run {
        int font;
        std::u32string text;
    };
    std::vector<Run> SplitRuns(const std::string& family, std::u32string_view text,
                               const std::string& language = "");
    std::vector<char32_t> MissingGlyphs(const std::string& family, std::string_view utf8,
                                        const std::string& language = "");
    size_t FontCount(const std::string& family, const std::string& language = "");
    // The name of font `index` of the family's chain in `language` (a path or asset description).
    std::string FontName(const std::string& family, size_t index, const std::string& language = "");
    // The lines a text wraps into at this size and width (0: no wrapping), as UTF-8.
    std::vector<std::string> LayoutLines(const std::string& family, std::string_view utf8, int pixelSize,
                                         float wrapWidth, const std::string& language = "");
    int Rasterizations() const { return rasterizations_; }

    static std::u32string DecodeUtf8(std::string_view utf8);
    static std::string EncodeUtf8(std::u32string_view text);
    static int QuantizeSize(float pixelSize);

private:
    struct Line {
        std::u32string text;
        int width;
    };
    FontChain* Family(const std::string& family, const std::string& language);
    int Measure(FontChain& chain, std::u32string_view text, int size);
    // Lines of `text` at `size`, broken within wrapWidth (0: only at line feeds) by the rules of
    // breakLanguage (LineBreaks.h).
    std::vector<Line> Layout(FontChain& chain, const std::u32string& text, int size, float wrapWidth,
                             const std::string& breakLanguage);
    SDL_Surface* Rasterize(FontChain& chain, const std::vector<Line>& lines, int size, float lineSpacing,
                           TextAnchor alignment, int& margin, int& contentW, int& contentH);
    std::vector<Run> Runs(FontChain& chain, std::u32string_view text);
    int LineHeight(FontChain& chain, int size, float lineSpacing);

    SDL_Renderer* renderer_;
    std::filesystem::path root_;
    TextAtlas atlas_;
    std::unordered_map<std::string, std::unique_ptr<FontChain>> families_;  // by family and language
    std::vector<std::string> expected_;                                     // ExpectFonts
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
