/*
 * Finds which pixels differ between two frames by comparing their lists of items and parts in
 * drawing order. Begin clears the current lists, Add and AddPart fill them, and Finish compares
 * them with the last frame's, then swaps the two. Differing bounds go through Merge before Finish
 * decides between parts and the whole area.
 */
#include "platform/render/FrameDamage.h"

#include <algorithm>
#include <cstddef>

namespace Platform {

PixelBox PixelBox::Union(const PixelBox& o) const {
    // Without these checks, an empty box at the origin would stretch the union to 0, 0.
    if (o.Empty()) return *this;
    if (Empty()) return o;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelBox PixelBox::Intersection(const PixelBox& o) const {
    PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    // Boxes that don't meet give inverted edges; reducing them to the zero box makes all empty
    // results compare equal in Finish.
    return r.Empty() ? PixelBox{} : r;
}

void FrameDamage::Begin(uint64_t frameKey, PixelBox area) {
    current_.clear();
    currentParts_.clear();
    currentKey_ = frameKey;
    // The stored bounds were cut to the old area, so they can't be compared with ones cut to a new
    // area.
    if (!(area == area_)) valid_ = false;
    area_ = area;
}

void FrameDamage::Add(uint64_t key, PixelBox bounds) {
    current_.push_back({key, bounds.Intersection(area_), currentParts_.size(), 0});
}

void FrameDamage::AddPart(uint64_t key, PixelBox bounds) {
    // A part needs an item to belong to; one added before any item is dropped.
    if (current_.empty()) return;
    currentParts_.push_back({key, bounds.Intersection(area_)});
    ++current_.back().parts;
}

FrameDamage::Change FrameDamage::Finish() {
    rects_.clear();
    Change change = Change::None;
    // Equal item counts are settled here, so the loop below can index both lists with one i.
    if (!valid_ || currentKey_ != lastKey_ || current_.size() != last_.size()) {
        change = Change::Whole;
    } else {
        for (size_t i = 0; i < current_.size(); ++i) {
            const Item &now = current_[i], &before = last_[i];
            if (now.key == before.key && now.bounds == before.bounds) {
                if (now.parts == before.parts) {
                    for (size_t k = 0; k < now.parts; ++k) {
                        const Part &p = currentParts_[now.firstPart + k], &q = lastParts_[before.firstPart + k];
                        if (p.key == q.key && p.bounds == q.bounds) continue;
                        // Both places change: the old one must be uncovered and the new one drawn.
                        for (const PixelBox& b : {q.bounds, p.bounds})
                            if (!b.Empty()) rects_.push_back(b);
                    }
                    continue;
                }
            }
            for (const PixelBox& b : {before.bounds, now.bounds})
                if (!b.Empty()) rects_.push_back(b);
        }
        if (!rects_.empty()) {
            Merge();
            long long area = 0;
            for (const PixelBox& r : rects_) area += r.Area();
            // Merge leaves no overlaps, so the sum counts each pixel once. In a 100 by 100 area,
            // 5000 changed pixels stay Parts and 7000 become Whole.
            change = static_cast<double>(area) > kWholeShare * static_cast<double>(area_.Area())
                         ? Change::Whole
                         : Change::Parts;
        }
    }
    if (change == Change::Whole) {
        rects_.clear();
        if (!area_.Empty()) rects_.push_back(area_);
    }
    std::swap(last_, current_);
    std::swap(lastParts_, currentParts_);
    lastKey_ = currentKey_;
    valid_ = true;
    return change;
}

void FrameDamage::Merge() {
    auto touching = [](const PixelBox& a, const PixelBox& b) {
        // Inclusive comparisons also join boxes that only share an edge, such as one ending at x
        // 10 and one starting there.
        return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
    };
    // Joins every touching pair until none is left; true when something was joined.
    auto joinTouching = [&] {
        bool any = false;
        // The search starts over after each join, because the larger box may touch one it was
        // already compared with.
        for (bool joined = true; joined;) {
            joined = false;
            for (size_t i = 0; i < rects_.size() && !joined; ++i)
                for (size_t j = i + 1; j < rects_.size(); ++j)
                    if (touching(rects_[i], rects_[j])) {
                        rects_[i] = rects_[i].Union(rects_[j]);
                        rects_.erase(rects_.begin() + static_cast<ptrdiff_t>(j));
                        joined = any = true;
                        break;
                    }
        }
        return any;
    };
    joinTouching();
    while (rects_.size() > kMaxRects) {
        size_t bi = 0, bj = 1;
        long long best = -1;
        for (size_t i = 0; i < rects_.size(); ++i)
            for (size_t j = i + 1; j < rects_.size(); ++j) {
                // Two 10 by 10 boxes in a row with a gap of 10 waste 300 - 200 = 100. No boxes
                // overlap at this point, so waste is not negative and -1 can mark "none yet".
                const long long waste =
                    rects_[i].Union(rects_[j]).Area() - rects_[i].Area() - rects_[j].Area();
                if (best < 0 || waste < best) best = waste, bi = i, bj = j;
            }
        rects_[bi] = rects_[bi].Union(rects_[bj]);
        rects_.erase(rects_.begin() + static_cast<ptrdiff_t>(bj));
        joinTouching();
    }
}

}  // namespace Platform
