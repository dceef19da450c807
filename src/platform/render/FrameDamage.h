#pragma once
// What a frame changes on the screen, found from what it draws before anything is drawn (the way a
// desktop compositor repaints): each thing drawn is an item, a key that stands for everything
// that decides its pixels (picture, raster, tint, blend, where on whole pixels) and the pixels it
// may touch. A frame whose items are the last frame's item for item changes nothing; one that
// differs in some items changes the rectangles of those items, where they were and where they are,
// merged into a few; one that differs in the number of items, or in what is no item (the target's
// size, the background, the bars: the frame key), changes everything.
//
// Pixel rectangles here are whole pixels, y down (the backend's rows), right and bottom edges
// excluded.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Platform {

struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    constexpr bool operator==(const PixelBox&) const = default;
    constexpr bool Empty() const { return x1 <= x0 || y1 <= y0; }
    constexpr long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    constexpr bool Intersects(const PixelBox& o) const {
        return !Empty() && !o.Empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    constexpr bool Contains(const PixelBox& o) const {
        return o.Empty() || (x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1);
    }
    // The smallest box holding both (an empty one adds nothing).
    PixelBox Union(const PixelBox& o) const;
    PixelBox Intersection(const PixelBox& o) const;
};

// A 64-bit key built from the values that decide an item's pixels (FNV-1a over their bytes, then
// mixed). Floats go in by their bits: a change of any size is a change.
class ItemKey {
  public:
    ItemKey& Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 0x100000001B3ull;
        return *this;
    }
    template <class T>
    ItemKey& Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        return Bytes(&value, sizeof value);
    }
    ItemKey& Add(std::string_view text) { return Add(text.size()).Bytes(text.data(), text.size()); }
    uint64_t Value() const {
        uint64_t z = h_ + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

  private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

class FrameDamage {
  public:
    enum class Change { None, Parts, Whole };
    // At most this many rectangles come out of a frame of parts; more are merged.
    static constexpr size_t kMaxRects = 8;
    // Parts covering more than this share of the area are drawn as the whole (one pass over the
    // frame costs less than several that add up to nearly all of it).
    static constexpr double kWholeShare = 0.6;

    // Starts a frame's items. `frameKey` stands for what decides the frame's pixels besides its
    // items; `area` is the part of the target that items are drawn in.
    void Begin(uint64_t frameKey, PixelBox area);
    // An item, in drawing order: its key and the pixels it may touch (cut to the area).
    void Add(uint64_t key, PixelBox bounds);
    // A part of the item added last, in order: what decides its pixels besides the item's key,
    // and the pixels it may touch. When an item's key and bounds are the last frame's and only some
    // of its parts differ (the strips of a picture that what is drawn over it hides, now here, now
    // there), those parts' pixels change, not the whole item's; a different number of parts
    // changes the whole item.
    void AddPart(uint64_t key, PixelBox bounds);
    // Compares the frame begun with the last finished one, which it then replaces: None, Parts
    // (Rects() says which, inside the area, at most kMaxRects, none overlapping) or Whole.
    Change Finish();
    const std::vector<PixelBox>& Rects() const { return rects_; }
    // What is on the target is no longer the last frame (a window uncovered, drawn by someone
    // else): the next frame is Whole.
    void Invalidate() { valid_ = false; }

  private:
    struct Item {
        uint64_t key;
        PixelBox bounds;
        size_t firstPart = 0, parts = 0;  // in the frame's parts
    };
    struct Part {
        uint64_t key;
        PixelBox bounds;
    };
    // Overlapping or touching rectangles become their union; then, while there are too many,
    // the pair whose union wastes least is joined.
    void Merge();

    std::vector<Item> last_, current_;
    std::vector<Part> lastParts_, currentParts_;
    uint64_t lastKey_ = 0, currentKey_ = 0;
    PixelBox area_;
    bool valid_ = false;
    std::vector<PixelBox> rects_;
};

}  // namespace Platform
