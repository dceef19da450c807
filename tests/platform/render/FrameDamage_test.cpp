#include "platform/render/FrameDamage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

using namespace Platform;

namespace {

constexpr PixelBox kArea{0, 0, 1000, 500};

struct Item {
    uint64_t key;
    PixelBox box;
};

// Finishes a frame of these items on kArea.
FrameDamage::Change Frame(FrameDamage& damage, const std::vector<Item>& items, uint64_t frameKey = 1) {
    damage.Begin(frameKey, kArea);
    for (const Item& i : items) damage.Add(i.key, i.box);
    return damage.Finish();
}

// The rectangles left to right, top to bottom (their order says nothing).
std::vector<PixelBox> Sorted(std::vector<PixelBox> rects) {
    std::sort(rects.begin(), rects.end(), [](const PixelBox& a, const PixelBox& b) {
        return std::tie(a.x0, a.y0) < std::tie(b.x0, b.y0);
    });
    return rects;
}

const std::vector<Item> kScene = {
    {10, {0, 0, 1000, 500}},     // a sky behind everything
    {11, {100, 100, 150, 150}},  // a cloud
    {12, {600, 300, 700, 400}},  // a button
};

}  // namespace

TEST(FrameDamage, TheFirstFrameAndAnyFrameAfterInvalidateAreWhole) {
    FrameDamage damage;
    EXPECT_EQ(Frame(damage, kScene), FrameDamage::Change::Whole);
    ASSERT_EQ(damage.Rects().size(), 1u);
    EXPECT_EQ(damage.Rects()[0], kArea);
    EXPECT_EQ(Frame(damage, kScene), FrameDamage::Change::None);
    EXPECT_TRUE(damage.Rects().empty());
    damage.Invalidate();
    EXPECT_EQ(Frame(damage, kScene), FrameDamage::Change::Whole);
    EXPECT_EQ(Frame(damage, kScene), FrameDamage::Change::None);
}

TEST(FrameDamage, WhatIsNoItemChangesTheWholeFrame) {
    FrameDamage damage;
    Frame(damage, kScene);
    // Another frame key (a new background colour), one item more or less, another area.
    EXPECT_EQ(Frame(damage, kScene, 2), FrameDamage::Change::Whole);
    std::vector<Item> more = kScene;
    more.push_back({13, {0, 0, 1, 1}});
    EXPECT_EQ(Frame(damage, more, 2), FrameDamage::Change::Whole);
    EXPECT_EQ(Frame(damage, kScene, 2), FrameDamage::Change::Whole);
    damage.Begin(2, {0, 0, 800, 500});
    for (const Item& i : kScene) damage.Add(i.key, i.box);
    EXPECT_EQ(damage.Finish(), FrameDamage::Change::Whole);
}

TEST(FrameDamage, AChangedItemChangesWhereItWasAndWhereItIs) {
    struct Case {
        const char* what;
        Item cloud;                   // the cloud of this frame
        std::vector<PixelBox> rects;  // what changes
    } cases[] = {
        // Moved by a pixel: its old and new boxes touch and make one.
        {"moved a pixel", {11, {101, 100, 151, 150}}, {{100, 100, 151, 150}}},
        // Moved far: two rectangles.
        {"moved far", {11, {300, 100, 350, 150}}, {{100, 100, 150, 150}, {300, 100, 350, 150}}},
        // Same place, other pixels (a new raster, a tint): its box.
        {"other pixels", {99, {100, 100, 150, 150}}, {{100, 100, 150, 150}}},
    };
    for (const Case& c : cases) {
        FrameDamage damage;
        Frame(damage, kScene);
        std::vector<Item> next = kScene;
        next[1] = c.cloud;
        EXPECT_EQ(Frame(damage, next), FrameDamage::Change::Parts) << c.what;
        EXPECT_EQ(Sorted(damage.Rects()), c.rects) << c.what;
        // And back where it was: the same rectangles again.
        EXPECT_EQ(Frame(damage, kScene), FrameDamage::Change::Parts) << c.what;
        EXPECT_EQ(Sorted(damage.Rects()), c.rects) << c.what;
        EXPECT_EQ(Frame(damage, kScene), FrameDamage::Change::None) << c.what;
    }
}

// The sky's strips, which the cloud in front of it hides now here, now there: when only those
// change, only the changed strips are drawn again, not the sky; a sky with other pixels or
// another number of strips is the whole sky again.
TEST(FrameDamage, AnItemWhoseOnlyChangedPartsAreSomeOfItsStripsChangesThoseStrips) {
    struct Strip {
        uint64_t key;
        PixelBox box;
    };
    const std::vector<Strip> strips = {
        {1, {0, 0, 1000, 100}},   {1, {0, 100, 1000, 200}}, {2, {0, 200, 1000, 300}},
        {1, {0, 300, 1000, 400}}, {1, {0, 400, 1000, 500}}};
    // The scene with the sky's strips as given, the cloud at `cloud`.
    auto frame = [](FrameDamage& damage, uint64_t skyKey, const std::vector<Strip>& sky, PixelBox cloud) {
        damage.Begin(1, kArea);
        damage.Add(skyKey, kArea);
        for (const Strip& s : sky) damage.AddPart(s.key, s.box);
        damage.Add(11, cloud);
        return damage.Finish();
    };
    const PixelBox cloud{100, 100, 150, 150}, moved{100, 120, 150, 170};
    struct Case {
        const char* what;
        uint64_t skyKey;
        std::vector<Strip> sky;
        PixelBox cloud;
        FrameDamage::Change change;
        std::vector<PixelBox> rects;
    };
    std::vector<Strip> secondHidden = strips, fewer = strips, cutLower = strips;
    secondHidden[1].key = 3;
    fewer.pop_back();
    cutLower[1].key = 3;
    cutLower[3].key = 4;
    const Case cases[] = {
        {"nothing changed", 10, strips, cloud, FrameDamage::Change::None, {}},
        // The cloud moved within the strip it hid, which shows other parts: that strip (holding
        // the cloud's boxes); the sky's other strips are not drawn again.
        {"one strip", 10, secondHidden, moved, FrameDamage::Change::Parts, {{0, 100, 1000, 200}}},
        {"one strip, cloud still", 10, secondHidden, cloud, FrameDamage::Change::Parts, {{0, 100, 1000, 200}}},
        {"two strips apart", 10, cutLower, cloud, FrameDamage::Change::Parts,
         {{0, 100, 1000, 200}, {0, 300, 1000, 400}}},
        {"other sky pixels", 99, strips, cloud, FrameDamage::Change::Whole, {kArea}},
        {"another number of strips", 10, fewer, cloud, FrameDamage::Change::Whole, {kArea}},
    };
    for (const Case& c : cases) {
        FrameDamage damage;
        frame(damage, 10, strips, cloud);
        EXPECT_EQ(frame(damage, c.skyKey, c.sky, c.cloud), c.change) << c.what;
        EXPECT_EQ(Sorted(damage.Rects()), c.rects) << c.what;
    }
    // A strip that stays as it was changes nothing, however the strips before it changed the
    // frame before.
    FrameDamage damage;
    frame(damage, 10, strips, cloud);
    frame(damage, 10, secondHidden, cloud);
    EXPECT_EQ(frame(damage, 10, secondHidden, cloud), FrameDamage::Change::None);
    // A part added before any item belongs to none and changes nothing.
    damage.Begin(1, kArea);
    damage.AddPart(5, kArea);
    damage.Add(10, kArea);
    for (const Strip& s : secondHidden) damage.AddPart(s.key, s.box);
    damage.Add(11, cloud);
    EXPECT_EQ(damage.Finish(), FrameDamage::Change::None);
}

TEST(FrameDamage, PartsAreCutToTheAreaAndAnItemOffItChangesNothing) {
    FrameDamage damage;
    std::vector<Item> items = kScene;
    items.push_back({20, {-300, -300, -200, -200}});  // off the area
    items.push_back({21, {950, 450, 1100, 600}});     // crossing its corner
    Frame(damage, items);
    items[3].key = 30;
    items[3].box = {-310, -300, -210, -200};
    EXPECT_EQ(Frame(damage, items), FrameDamage::Change::None);
    items[4].key = 31;
    EXPECT_EQ(Frame(damage, items), FrameDamage::Change::Parts);
    EXPECT_EQ(damage.Rects(), (std::vector<PixelBox>{{950, 450, 1000, 500}}));
}

TEST(FrameDamage, ManyPartsAreMergedAndMostOfTheAreaIsTheWhole) {
    FrameDamage damage;
    // A row of twenty small items far apart, each of which changes.
    std::vector<Item> items;
    for (int i = 0; i < 20; ++i) items.push_back({static_cast<uint64_t>(i), {i * 50, 10, i * 50 + 10, 20}});
    Frame(damage, items);
    for (Item& i : items) i.key += 100;
    EXPECT_EQ(Frame(damage, items), FrameDamage::Change::Parts);
    const std::vector<PixelBox>& rects = damage.Rects();
    ASSERT_LE(rects.size(), FrameDamage::kMaxRects);
    // Every changed item lies inside a rectangle, and no two rectangles overlap.
    for (const Item& i : items) {
        bool inside = false;
        for (const PixelBox& r : rects) inside = inside || r.Contains(i.box);
        EXPECT_TRUE(inside) << i.box.x0;
    }
    for (size_t a = 0; a < rects.size(); ++a)
        for (size_t b = a + 1; b < rects.size(); ++b) EXPECT_FALSE(rects[a].Intersects(rects[b]));
    // Two changes spanning most of the area: drawn whole.
    std::vector<Item> big = {{1, {0, 0, 1000, 250}}, {2, {0, 250, 1000, 500}}};
    Frame(damage, big);
    big[0].key = 5;
    big[1].key = 6;
    EXPECT_EQ(Frame(damage, big), FrameDamage::Change::Whole);
}

TEST(FrameDamage, KeysTellValuesApartByEveryByte) {
    auto key = [](float x, std::string_view name) { return ItemKey().Add(x).Add(name).Value(); };
    EXPECT_EQ(key(1.5f, "cow"), key(1.5f, "cow"));
    EXPECT_NE(key(1.5f, "cow"), key(1.5000001f, "cow"));
    EXPECT_NE(key(1.5f, "cow"), key(1.5f, "cows"));
    // A string's length goes in too: "ab" + "c" is not "a" + "bc".
    EXPECT_NE(ItemKey().Add(std::string_view("ab")).Add(std::string_view("c")).Value(),
              ItemKey().Add(std::string_view("a")).Add(std::string_view("bc")).Value());
}
