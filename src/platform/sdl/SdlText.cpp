// Index of this file:
// [SECTION] Characters
// [SECTION] Text atlas
// [SECTION] Font chains
// [SECTION] Text renderer: UTF-8, sizes, families and runs
// [SECTION] Text renderer: measuring, layout and rendering

#include "platform/sdl/SdlText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/base/LineBreaks.h"
#include "platform/base/TextLanguage.h"
#include "platform/base/Log.h"
#include "platform/sdl/fast/SdlBlit.h"
#include "platform/system/AssetFiles.h"
#include "platform/system/Services.h"

namespace Platform::Sdl {

// [SECTION] Characters
namespace {
// The newline is left out because Layout splits on it. A no-break space is not counted either, so
// it is never trimmed from the end of a line.
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}
}  // namespace

// [SECTION] Text atlas
TextAtlas::TextAtlas(SDL_Renderer* renderer) : renderer_(renderer) {}
TextAtlas::~TextAtlas() { Clear(); }

// Every Region handed out before this points at a destroyed texture afterwards, so whoever stores
// regions must drop them too.
void TextAtlas::Clear() {
    for (Page& p : pages_) SDL_DestroyTexture(p.texture);
    pages_.clear();
}

// The page is added even when its texture could not be made, so callers must test the texture
// before they place anything. Shelves start at row 10: eight rows of white block and two of
// padding.
TextAtlas::Page& TextAtlas::NewPage() {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, PixelTextureAccess(renderer_), PageSize, PageSize);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        // The page is not cleared: every image placed later brings a transparent border of one
        // pixel, all that filtering reads around it. Only the white block for flat quads goes in.
        uint32_t white[8 * 8];
        std::fill(std::begin(white), std::end(white), 0xFFFFFFFFu);
        SDL_Rect w{0, 0, 8, 8};
        SDL_UpdateTexture(t, &w, white, 8 * 4);
    }
    pages_.push_back(Page{t, {}, 10});
    return pages_.back();
}

// Packs images on shelves, left to right. A shelf takes an image no taller than itself and at
// least two thirds of its height, so a shelf 30 high takes heights 20 to 30, while 19 opens a new
// shelf. On a fresh page, a 100x30 image goes to (0, 10) and a 50x20 one after it to (102, 10) on
// the same shelf. The padding of 2 gives each neighbour its own transparent pixel.
bool TextAtlas::Place(Page& page, int w, int h, SDL_Rect& out) {
    const int pad = 2;
    for (Shelf& s : page.shelves)
        if (h <= s.height && h * 3 >= s.height * 2 && s.x + w + pad <= PageSize) {
            out = {s.x, s.y, w, h};
            s.x += w + pad;
            return true;
        }
    if (page.nextY + h + pad > PageSize || w + pad > PageSize) return false;
    page.shelves.push_back(Shelf{page.nextY, h, w + pad});
    out = {0, page.nextY, w, h};
    page.nextY += h + pad;
    return true;
}

// Asks only whether a new shelf of this height could be opened. Free space at the end of existing
// shelves is not counted, so false does not mean that Add would need a new page.
bool TextAtlas::HasRoomFor(int h) const {
    for (const Page& p : pages_)
        if (p.texture && p.nextY + h + 2 <= PageSize) return true;
    return false;
}

// Copies the surface into the first page with room and returns where it went; the region's page is
// null when the surface is null, too large or has no texture to go to. The surface must hold four
// bytes per pixel in the page's ARGB8888 layout, since rows are copied raw. The size limits ensure
// that whatever passes them fits on an empty page.
TextAtlas::Region TextAtlas::Add(SDL_Surface* surface) {
    Region r;
    if (!surface || surface->w > PageSize - 4 || surface->h > PageSize - 14) return r;
    if (pages_.empty()) NewPage();
    for (Page& p : pages_)
        if (p.texture && Place(p, surface->w, surface->h, r.rect)) {
            r.page = p.texture;
            break;
        }
    if (!r.page) {
        Page& p = NewPage();
        if (!p.texture || !Place(p, surface->w, surface->h, r.rect)) return Region{};
        r.page = p.texture;
    }
    // The image with a transparent pixel on every side (inside the padding between places, and
    // cut at the page's edges), so filtering at its border never reads what the page held before.
    SDL_Rect framed{r.rect.x - 1, r.rect.y - 1, r.rect.w + 2, r.rect.h + 2};
    int offX = 1, offY = 1;
    // At the start of a shelf there is no column to the left, so the border there is dropped and
    // the image begins at column 0 of the buffer. A 50x20 image at (0, 10) gives a frame at (0, 9)
    // of 51x22, with offX 0 and offY 1.
    if (framed.x < 0) {
        framed.x = 0;
        framed.w -= 1;
        offX = 0;
    }
    if (framed.y < 0) {
        framed.y = 0;
        framed.h -= 1;
        offY = 0;
    }
    framed.w = std::min(framed.w, PageSize - framed.x);
    framed.h = std::min(framed.h, PageSize - framed.y);
    border_.assign(static_cast<size_t>(framed.w) * static_cast<size_t>(framed.h), 0u);
    // Rows are copied one by one because the surface's pitch may be larger than its width in
    // bytes, while the buffer is packed tightly.
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(border_.data() + static_cast<size_t>(y + offY) * framed.w + offX,
                    static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                    static_cast<size_t>(surface->w) * 4);
    SDL_UpdateTexture(r.page, &framed, border_.data(), framed.w * 4);
    return r;
}

// Returns the middle 4x4 of the 8x8 white block, so linear filtering at the edge of a flat quad
// still reads only white.
TextAtlas::Region TextAtlas::White() {
    if (pages_.empty()) NewPage();
    return Region{pages_.front().texture, {2, 2, 4, 4}};
}

// Returns true when the pages were dropped, which tells the caller to forget its regions. Going
// over MaxPages during a frame is allowed: clearing waits until here so that regions given out
// earlier in the frame stay valid. A request to clear is used up by this call.
bool TextAtlas::EndFrame() {
    const bool asked = clearAsked_;
    clearAsked_ = false;
    if (pages_.size() <= static_cast<size_t>(MaxPages) && !asked) return false;
    Clear();
    return true;
}

// [SECTION] Font chains
FontChain::FontChain(std::vector<FontFile> files) {
    // The order of the files is the order of preference in FontFor. A file that does not open is
    // skipped in all the lists, so an index means the same font in fonts_, names_ and sizes_, but
    // not necessarily the same position in the files passed in.
    for (auto& f : files) {
        TTF_Font* font = nullptr;
        if (!f.bytes) {
            font = TTF_OpenFont(f.path.string().c_str(), 32);
        } else if (f.bytes->size() > static_cast<size_t>(INT_MAX)) {
            TTF_SetError("file too large");
        } else {
            // The font reads from the buffer for as long as it is open; closing it closes the stream.
            SDL_RWops* rw = SDL_RWFromConstMem(f.bytes->data(), static_cast<int>(f.bytes->size()));
            if (rw) font = TTF_OpenFontRW(rw, 1, 32);
        }
        if (!font) {
            Debug::LogWarning("Font '" + f.name + "' not available: " + TTF_GetError());
            continue;
        }
        // Shared ownership keeps the bytes alive while the font reads them. The destructor closes
        // the fonts in its body, before its members, and so these buffers, are released.
        if (f.bytes) buffers_.push_back(f.bytes);
        if (f.hanForms && hanFont_ < 0) hanFont_ = static_cast<int>(fonts_.size());
        fonts_.push_back(font);
        names_.push_back(f.name);
        sizes_.push_back(32);
    }
}

FontChain::~FontChain() {
    for (TTF_Font* f : fonts_) TTF_CloseFont(f);
}

// Each font is open once and resized on demand, so the returned font has the asked size only until
// the next call for the same index with another size. The index is not checked and must be below
// Size().
TTF_Font* FontChain::At(size_t index, int pixelSize) {
    if (sizes_[index] != pixelSize) {
        TTF_SetFontSize(fonts_[index], pixelSize);
        sizes_[index] = pixelSize;
    }
    return fonts_[index];
}

bool FontChain::Provides(size_t index, char32_t cp) const {
    return index < fonts_.size() && TTF_GlyphIsProvided32(fonts_[index], cp);
}

// Returns the first font in the chain that has the character, or -1. The -1 is remembered as well,
// so a character no font has is searched for only once.
int FontChain::FontFor(char32_t cp) {
    if (auto it = provider_.find(cp); it != provider_.end()) return it->second;
    int found = -1;
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (TTF_GlyphIsProvided32(fonts_[i], cp)) {
            found = static_cast<int>(i);
            break;
        }
    provider_.emplace(cp, found);
    return found;
}

// [SECTION] Text renderer: UTF-8, sizes, families and runs
TextRenderer::TextRenderer(SDL_Renderer* renderer, std::filesystem::path assetRoot)
    : renderer_(renderer), root_(std::move(assetRoot)), atlas_(renderer) {
    if (TTF_Init() == 0)
        ttfStarted_ = true;
    else
        Debug::LogError(std::string("Text: SDL_ttf did not start: ") + TTF_GetError());
}

// The families must go before TTF_Quit, because destroying them closes their fonts. The SDL
// renderer must still exist here, since the textures made from it are destroyed now and with the
// atlas.
TextRenderer::~TextRenderer() {
    cache_.clear();
    for (SDL_Texture* t : ownTextures_) SDL_DestroyTexture(t);
    families_.clear();
    if (ttfStarted_) TTF_Quit();
}

// Turns each byte that does not start a well-formed sequence into U+FFFD and moves on by one byte,
// so decoding picks up again at the next good character. The bytes E2 82 AC give 0x2, then 0x82,
// then 0x20AC; if the text ends after E2 82, the result is two U+FFFD.
std::u32string TextRenderer::DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        char32_t cp = 0;
        bool ok = len > 0 && i + len <= s.size();
        if (ok) {
            cp = len == 1 ? c : (c & (0x7F >> len));
            for (int k = 1; k < len; ++k) {
                unsigned char cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (cc & 0x3F);
            }
        }
        if (ok && (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? len : 1;
    }
    return out;
}

// Expects valid code points, as DecodeUtf8 produces, and checks nothing itself. 0x20AC falls in
// the three-byte range and becomes E2 82 AC.
std::string TextRenderer::EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Limits how many sizes get rasterized when text is scaled smoothly. Up to 40 the size is rounded
// to a whole pixel; above that it snaps to 16 steps per doubling, so 100 is nearest to step 21 and
// becomes 99. The result lies between 1 and 1024, and the negated comparison also sends NaN to 1.
int TextRenderer::QuantizeSize(float pixelSize) {
    if (!(pixelSize > 1)) return 1;
    if (pixelSize <= 40) return static_cast<int>(std::lround(pixelSize));
    const float step = std::pow(2.0f, 1.0f / 16.0f);
    float k = std::round(std::log(pixelSize / 40.0f) / std::log(step));
    return std::min(1024, static_cast<int>(std::lround(40.0f * std::pow(step, k))));
}

// Builds the chain on first use and keeps it, even when no font opened, so the result is never
// null but may have Size() 0. The pointer belongs to families_ and is valid until ForgetFonts.
FontChain* TextRenderer::Family(const std::string& family, const std::string& language) {
    // Languages without Han fonts of their own share one chain.
    const bool han =
        std::find(std::begin(kHanLanguages), std::end(kHanLanguages), language) != std::end(kHanLanguages);
    const std::string lang = han ? language : std::string();
    const std::string id = family + '\x1f' + lang;
    if (auto it = families_.find(id); it != families_.end()) return it->second.get();
    std::vector<FontFile> files;
    if (family.empty() || family == "rounded") {
        files = BuiltInChain(true, lang, root_);
    } else if (family == "sans") {
        files = BuiltInChain(false, lang, root_);
    } else {
        std::filesystem::path p(family);
        bool safe = !p.is_absolute() && family.find("..") == std::string::npos && IsSafeAssetPath(family);
        if (safe) {
            // The game's own font, through the installed file layer, else the asset folder's.
            const std::string relative = p.has_extension() ? family : family + ".ttf";
            const FolderAssetFiles folder(root_);
            const AssetFiles* installed = Services::Get().assets;
            const AssetFiles& assets = installed ? *installed : static_cast<const AssetFiles&>(folder);
            std::optional<std::string> bytes = assets.Read(relative);
            if (bytes)
                files.push_back({assets.Describe(relative), {}, std::make_shared<const std::string>(std::move(*bytes))});
            else
                Debug::LogWarning("Font '" + assets.Describe(relative) + "' not available: no such file");
        } else {
            Debug::LogError("Text: font '" + family + "' is not a path inside the asset folder");
        }
        // The rounded chain follows the game's own font, so characters it lacks still find a
        // glyph. It also carries the text alone when that font is refused or not found.
        auto fallback = BuiltInChain(true, lang, root_);
        files.insert(files.end(), fallback.begin(), fallback.end());
    }
    // FontChain warns about each file it cannot open. Files listed in expected_ that do not exist
    // are taken out first, so they cause no warning; fonts already held in memory stay.
    std::erase_if(files, [this](const FontFile& f) {
        std::error_code error;
        return !f.bytes &&
               std::find(expected_.begin(), expected_.end(), f.path.string()) != expected_.end() &&
               !std::filesystem::exists(f.path, error);
    });
    auto chain = std::make_unique<FontChain>(files);
    if (chain->Size() == 0) Debug::LogError("Text: no font of the family '" + family + "' could be opened");
    return families_.emplace(id, std::move(chain)).first->second.get();
}

size_t TextRenderer::FontCount(const std::string& family, const std::string& language) {
    return Family(family, language)->Size();
}

std::string TextRenderer::FontName(const std::string& family, size_t index, const std::string& language) {
    FontChain& chain = *Family(family, language);
    return index < chain.Size() ? chain.Name(index) : std::string();
}

// Cuts the text into stretches drawn with one font each; joined in order, the runs give back the
// whole text. With an empty chain the runs still name font 0, so callers check Size() before they
// use the fonts.
std::vector<TextRenderer::Run> TextRenderer::Runs(FontChain& chain, std::u32string_view text) {
    std::vector<Run> runs;
    // Beside Han text (the nearest character that is not a space, before or after), punctuation
    // that the Latin fonts also have is drawn in the Han forms of the text's language.
    const int han = chain.HanFont();
    // Looks past spaces to the nearest other character, first to the left and then to the right.
    // Either one being Han is enough, so a comma after a Han character and a space still counts as
    // beside it.
    auto besideHan = [&](size_t i) {
        for (size_t j = i; j-- > 0;)
            if (!IsSpace(text[j])) {
                if (IsHanScript(text[j])) return true;
                break;
            }
        for (size_t j = i + 1; j < text.size(); ++j)
            if (!IsSpace(text[j])) return IsHanScript(text[j]);
        return false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        int provider = chain.FontFor(c);
        if (han >= 0 && provider != han && IsSharedPunctuation(c) &&
            chain.Provides(static_cast<size_t>(han), c) && besideHan(i))
            provider = han;
        int f = std::max(0, provider);  // nothing has it: the first font draws its missing-glyph box
        // Spaces stay in the current run when its font has them.
        if (!runs.empty() && (runs.back().font == f || (IsSpace(c) && provider >= 0))) {
            runs.back().text.push_back(c);
            continue;
        }
        runs.push_back(Run{f, std::u32string(1, c)});
    }
    return runs;
}

std::vector<TextRenderer::Run> TextRenderer::SplitRuns(const std::string& family, std::u32string_view text,
                                                       const std::string& language) {
    return Runs(*Family(family, language), text);
}

// Lists characters in the order of the text, and one that occurs twice is listed twice. Newlines
// are passed over because Layout consumes them and they are never drawn.
std::vector<char32_t> TextRenderer::MissingGlyphs(const std::string& family, std::string_view utf8,
                                                  const std::string& language) {
    FontChain& chain = *Family(family, language);
    std::vector<char32_t> missing;
    for (char32_t c : DecodeUtf8(utf8))
        if (c != U'\n' && chain.FontFor(c) < 0) missing.push_back(c);
    return missing;
}

// [SECTION] Text renderer: measuring, layout and rendering
int TextRenderer::Measure(FontChain& chain, std::u32string_view text, int size) {
    if (chain.Size() == 0) return 0;
    int total = 0;
    std::vector<Run> runs = Runs(chain, text);
    for (const Run& r : runs) {
        int w = 0, h = 0;
        TTF_SizeUTF8(chain.At(static_cast<size_t>(r.font), size), EncodeUtf8(r.text).c_str(), &w, &h);
        total += w;
    }
    return total;
}

// Depends on usedFonts_, which Render must set for the current text first. The tallest used font
// decides: with line skips of 40 and 46 and a spacing of 1.2, the result is 55. It is at least 1,
// whatever the spacing.
int TextRenderer::LineHeight(FontChain& chain, int size, float lineSpacing) {
    int skip = 0;
    for (size_t i = 0; i < chain.Size(); ++i)
        if (usedFonts_ & (1u << i)) skip = std::max(skip, TTF_FontLineSkip(chain.At(i, size)));
    return std::max(1, static_cast<int>(std::lround(skip * lineSpacing)));
}

// Splits the text at newlines and, when wrapWidth is above 0, wraps each paragraph on its own. The
// lines come without trailing spaces when wrapped, and each carries the width that alignment and
// best fit rely on.
std::vector<TextRenderer::Line> TextRenderer::Layout(FontChain& chain, const std::u32string& text, int size,
                                                     float wrapWidth, const std::string& breakLanguage) {
    std::vector<Line> lines;
    const std::string language = wrapWidth > 0 ? breakLanguage : std::string();
    size_t start = 0;
    // Reaching text.size() is allowed on purpose: "a\n" gives the lines "a" and an empty one, and
    // an empty text gives one empty line.
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        std::u32string paragraph = text.substr(start, end - start);
        if (wrapWidth <= 0) {
            lines.push_back({paragraph, Measure(chain, paragraph, size)});
        } else {
            // Greedy: take the places a line may break (by the rules of the text's language)
            // while the line fits; a single piece wider than the box goes on a line of its own.
            const std::vector<size_t> places = LineBreaks(paragraph, language);
            std::vector<size_t> anywhere;  // made when a phrase is too wide
            const bool spacedKana = std::any_of(paragraph.begin(), paragraph.end(), IsSpace) &&
                                    std::any_of(paragraph.begin(), paragraph.end(),
                                                [](char32_t c) { return c >= 0x3040 && c <= 0x30FF; });
            size_t lineStart = 0, next = 0;
            while (true) {
                size_t best = std::u32string::npos, bestNext = places.size();
                int bestWidth = 0;
                // The step past the last place stands for the end of the paragraph. With places
                // {4, 8} in "one two three", widths of 30, 70 and 130 and a box of 80, the loop
                // accepts 4 and 8, stops at 13, and the line is "one two".
                for (size_t k = next; k <= places.size(); ++k) {
                    const size_t i = k < places.size() ? places[k] : paragraph.size();
                    if (i <= lineStart) continue;
                    // Trailing spaces are not measured, so a word that just fits is not pushed
                    // down by the space after it.
                    std::u32string_view candidate(paragraph.data() + lineStart, i - lineStart);
                    while (!candidate.empty() && IsSpace(candidate.back())) candidate.remove_suffix(1);
                    int w = Measure(chain, candidate, size);
                    // The first candidate is taken even when it is too wide. Without that, a piece
                    // wider than the box would leave the line empty and the loop would not
                    // advance.
                    if (w <= wrapWidth || best == std::u32string::npos) {
                        best = i;
                        bestNext = k + 1;
                        bestWidth = w;
                        if (w > wrapWidth) break;
                    } else {
                        break;
                    }
                }
                // Reached with an empty paragraph, which has no place after lineStart and still
                // yields one empty line.
                if (best == std::u32string::npos) best = paragraph.size();
                if (bestWidth > wrapWidth && !spacedKana) {
                    // A phrase wider than the box: cut it where the pair rules alone allow (between
                    // ideographs and kana) as far as it fits; a word of letters stays whole, and so
                    // does a word of Japanese written with spaces between its words.
                    if (anywhere.empty()) anywhere = PairRuleLineBreaks(paragraph);
                    // Stays 0 when not even the first smaller piece fits; the phrase is then left
                    // whole and sticks out of the box.
                    size_t cut = 0;
                    int cutWidth = 0;
                    for (size_t i : anywhere) {
                        if (i <= lineStart) continue;
                        if (i >= best) break;
                        std::u32string_view candidate(paragraph.data() + lineStart, i - lineStart);
                        while (!candidate.empty() && IsSpace(candidate.back())) candidate.remove_suffix(1);
                        const int w = Measure(chain, candidate, size);
                        if (w > wrapWidth) break;
                        cut = i;
                        cutWidth = w;
                    }
                    if (cut > 0) {
                        best = cut;
                        bestWidth = cutWidth;
                        // The cut may lie between two regular places, so the search for the next
                        // line resumes at the first place not before it. A place equal to the cut
                        // is skipped there, since it does not lie after lineStart.
                        bestNext = static_cast<size_t>(std::lower_bound(places.begin(), places.end(), cut) -
                                                       places.begin());
                    }
                }
                std::u32string lineText = paragraph.substr(lineStart, best - lineStart);
                while (!lineText.empty() && IsSpace(lineText.back())) lineText.pop_back();
                lines.push_back({lineText, bestWidth});
                // The next line starts at its first character that is not a space. When only
                // spaces remain, the loop ends without an extra empty line; spaces at the start of
                // the paragraph itself are kept.
                lineStart = best;
                next = bestNext;
                while (lineStart < paragraph.size() && IsSpace(paragraph[lineStart])) ++lineStart;
                if (lineStart >= paragraph.size()) break;
            }
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

// Draws the lines into a new surface that the caller frees, or returns null when it cannot be
// made. The content size excludes the margin, which is added on all four sides: two lines of
// widths 100 and 60 at size 32, with a line height of 40, have 100x80 of content and a margin of
// 4, so the surface is 108x88.
SDL_Surface* TextRenderer::Rasterize(FontChain& chain, const std::vector<Line>& lines, int size, float lineSpacing,
                                     TextAnchor alignment, int& margin, int& contentW, int& contentH) {
    int lineHeight = LineHeight(chain, size, lineSpacing);
    int baseSkip = LineHeight(chain, size, 1.0f);
    int ascent = 0;
    for (size_t i = 0; i < chain.Size(); ++i)
        if (usedFonts_ & (1u << i)) ascent = std::max(ascent, TTF_FontAscent(chain.At(i, size)));
    int width = 1;
    for (const Line& l : lines) width = std::max(width, l.width);
    int height = std::max(1, lineHeight * static_cast<int>(lines.size()));
    // Room for glyphs that reach past their advance (italics, overhangs).
    margin = std::max(2, size / 8);
    contentW = width;
    contentH = height;
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, width + 2 * margin, height + 2 * margin, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, 0);
    int column = static_cast<int>(alignment) % 3;
    const SDL_Color white{255, 255, 255, 255};
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        // With widths of 100 and 60 and a margin of 4, the shorter line starts at 4, 24 or 44 for
        // columns 0, 1 and 2.
        int x = margin + (column == 0 ? 0 : column == 1 ? (width - l.width) / 2 : width - l.width);
        // Line spacing is shared out above and below the text: a base of 40 at spacing 1.5 gives
        // lines of 60, with 10 extra above. All runs stand on this one baseline.
        int baseline = margin + static_cast<int>(li) * lineHeight + (lineHeight - baseSkip) / 2 + ascent;
        std::vector<Run> runs = Runs(chain, l.text);
        for (const Run& r : runs) {
            TTF_Font* font = chain.At(static_cast<size_t>(r.font), size);
            std::string utf8 = EncodeUtf8(r.text);
            int advance = 0, h = 0;
            TTF_SizeUTF8(font, utf8.c_str(), &advance, &h);
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), white)) {
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
                // A font with a smaller ascent starts lower, which puts its baseline on the common
                // one.
                SDL_Rect dst{x, baseline - TTF_FontAscent(font), s->w, s->h};
                SDL_BlitSurface(s, nullptr, out, &dst);
                SDL_FreeSurface(s);
            }
            x += advance;
        }
    }
    return out;
}

// Uses the given size as it is, without quantizing or best fit, and touches neither the cache nor
// usedFonts_. The result is empty when the family has no font.
std::vector<std::string> TextRenderer::LayoutLines(const std::string& family, std::string_view utf8,
                                                   int pixelSize, float wrapWidth,
                                                   const std::string& language) {
    FontChain& chain = *Family(family, language);
    std::vector<std::string> out;
    if (chain.Size() == 0) return out;
    const std::string& breaks = language.empty() ? TextLanguage() : language;
    for (const Line& l : Layout(chain, DecodeUtf8(utf8), pixelSize, wrapWidth, breaks))
        out.push_back(EncodeUtf8(l.text));
    return out;
}

// Quantizes the size, looks in the cache, and otherwise lays the text out, shrinks it if asked,
// rasterizes it and places it in the atlas. The result belongs to the cache: it is gone after
// ForgetFonts or an EndFrame that returns true, so it must not be kept across frames. Null means
// empty text, no usable font or no surface.
const TextRenderer::Rendered* TextRenderer::Render(const TextBlock& block) {
    if (block.text.empty() || !ttfStarted_) return nullptr;
    FontChain& chain = *Family(block.font, block.language);
    if (chain.Size() == 0) return nullptr;
    int q = QuantizeSize(block.pixelSize);
    // Layout happens at the quantized size, so the box and the minimum size are scaled along. For
    // size 100, q is 99 and the ratio 0.99, and a box 200 wide becomes 198.
    float ratio = block.pixelSize > 0 ? q / block.pixelSize : 1.0f;
    Vector2 box{block.box.x * ratio, block.box.y * ratio};
    int boxW = static_cast<int>(std::lround(box.x)), boxH = static_cast<int>(std::lround(box.y));
    int minSize = std::max(1, static_cast<int>(std::floor(block.minPixelSize * ratio)));

    // Lines break by the text's own language, else by the one the game shows.
    const std::string& language = block.language.empty() ? TextLanguage() : block.language;
    // The block's own language is in the key because it picks the fonts. The language used for
    // breaking is added when wrapping, so text without its own language is laid out again after
    // the game's language changes.
    std::string key = block.text;
    key += '\x1f';
    key += block.font + '\x1f' + block.language + '\x1f' + std::to_string(q) + ',' +
           std::to_string(block.wrap ? boxW : -1) + ',' + std::to_string(block.bestFit ? boxH : -1) + ',' +
           std::to_string(block.bestFit ? minSize : 0) + ',' +
           std::to_string(static_cast<int>(block.alignment) % 3) + ',' + std::to_string(block.lineSpacing) + ',' +
           (block.wrap ? language : std::string());
    if (block.bestFit && block.wrap && block.shrinkBeforeWrap > 0)
        key += ',' + std::to_string(block.shrinkBeforeWrap);
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.rendered;
    }

    std::u32string text = DecodeUtf8(block.text);
    // Line metrics come from the fonts this text uses (the first font when it uses none).
    usedFonts_ = 0;
    for (const Run& run : Runs(chain, text)) usedFonts_ |= 1u << std::min(run.font, 31);
    if (usedFonts_ == 0) usedFonts_ = 1;
    float wrapWidth = block.wrap ? std::max(1.0f, box.x) : 0.0f;
    int size = q;
    std::vector<Line> lines = Layout(chain, text, size, wrapWidth, language);
    // The half pixel of tolerance keeps rounding from rejecting text that fills the box exactly.
    auto fits = [&](const std::vector<Line>& ls, int s) {
        int w = 0;
        for (const Line& l : ls) w = std::max(w, l.width);
        return w <= box.x + 0.5f && LineHeight(chain, s, block.lineSpacing) * static_cast<float>(ls.size()) <= box.y + 0.5f;
    };
    bool placed = false;
    if (block.bestFit && block.wrap && block.shrinkBeforeWrap > 0 &&
        lines.size() > Layout(chain, text, q, 0, language).size()) {
        // A short label that wrapped: the largest size down to the floor at which it fits unwrapped.
        const float fraction = std::min(1.0f, block.shrinkBeforeWrap);
        // The binary search takes it that a text which fits at one size also fits at smaller ones.
        // With q 40, a fraction of 0.75 and minSize 20 it covers 30 to 40; if 33 is the largest
        // that fits, it tries 35, 32, 33 and 34. When none fits, best stays 0 and the wrapped
        // layout is kept.
        int lo = std::min(q, std::max(minSize, static_cast<int>(std::ceil(q * fraction)))), hi = q, best = 0;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (fits(Layout(chain, text, mid, 0, language), mid)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (best > 0) {
            size = best;
            lines = Layout(chain, text, size, 0, language);
            placed = true;
        }
    }
    if (!placed && block.bestFit && !fits(lines, size)) {
        // The largest size in [minSize, q] that fits, else minSize.
        int lo = std::min(minSize, q), hi = q - 1, best = lo;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (fits(Layout(chain, text, mid, wrapWidth, language), mid)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        size = best;
        lines = Layout(chain, text, size, wrapWidth, language);
    }
    Rendered r;
    SDL_Surface* surface =
        Rasterize(chain, lines, size, block.lineSpacing, block.alignment, r.margin, r.contentWidth, r.contentHeight);
    if (!surface) return nullptr;
    ++rasterizations_;
    r.region = atlas_.Add(surface);
    if (!r.region.page) {
        // Too large for an atlas page: a texture of its own.
        SDL_Texture* t = CreatePixelTexture(renderer_, surface);
        if (t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            // When this texture cannot be made either, the entry is still stored and returned with
            // a null page, so callers must check the page before drawing.
            r.region = {t, {0, 0, surface->w, surface->h}};
            ownTextures_.push_back(t);
        }
    }
    SDL_FreeSurface(surface);
    // Undoes only the quantizing, so 99 pixels are drawn as 100. A size reduced by best fit stays
    // reduced, because it was found in the scaled box.
    r.drawScale = 1.0f / ratio;
    r.pixelSize = size;
    r.lines = static_cast<int>(lines.size());
    return &cache_.emplace(std::move(key), Entry{r, frame_}).first->second.rendered;
}

// Invalidates every pointer from Render and Family; the chains are built again on next use. The
// atlas pages are not cleared here, so the old images keep their space until the atlas drops its
// pages.
void TextRenderer::ForgetFonts() {
    expected_.clear();
    cache_.clear();
    for (SDL_Texture* t : ownTextures_) SDL_DestroyTexture(t);
    ownTextures_.clear();
    families_.clear();
}

bool TextRenderer::EndFrame() {
    ++frame_;
    if (!atlas_.EndFrame()) return false;
    // The cached regions name textures the atlas has just destroyed, so the whole cache goes. The
    // separate textures go with it, since only cache entries referred to them for drawing.
    cache_.clear();
    for (SDL_Texture* t : ownTextures_) SDL_DestroyTexture(t);
    ownTextures_.clear();
    return true;
}

}  // namespace Platform::Sdl
