/*
 * Checks how LinkSettings turns the asset "settings/links" into three addresses and hands out one
 * shared object. The first test reads the shipped asset, the second gives malformed text straight
 * to FromJson, and the third swaps in a memory store and follows Shared() from a missing asset
 * over a broken one to a mended one. Shared() remembers its result between calls, so the fixture
 * makes it forget before and after each test.
 */
#include "core/LinkSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/Log.h"
#include "platform/system/ResourceStore.h"
#include "platform/system/Services.h"

using Brindle::Game::LinkSettings;

namespace {

class LinkSettingsTest : public ::testing::Test {
protected:
    LinkSettingsTest() : services(Install()) {}
    void SetUp() override { LinkSettings::ForgetShared(); }
    void TearDown() override { LinkSettings::ForgetShared(); }

    Platform::LogCapture log;
    Platform::FolderResourceStore shipped{BRINDLE_ASSETS};
    Platform::MemoryResourceStore memory;
    // Declared after the stores because members are built in this order: Install() takes the
    // address of a store that is already complete, and the services are withdrawn before that
    // store is destroyed.
    Platform::ScopedServices services;

private:
    Platform::Services Install() {
        Platform::Services s;
        s.resources = &shipped;
        return s;
    }
};

TEST_F(LinkSettingsTest, TheShippedAddressesAreSecureWebAddressesAndTheShareLinkEndsReadyForItsText) {
    auto links = LinkSettings::Shared();
    ASSERT_NE(links, nullptr) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    for (const std::string* url : {&links->videoChannelUrl, &links->reviewUrl}) EXPECT_EQ(url->rfind("https://", 0), 0u) << *url;
    // The share link is the messaging app's own scheme with its send action and text query key.
    EXPECT_EQ(links->shareUrlPrefix, "whatsapp://send?text=");
    for (const std::string* url : {&links->videoChannelUrl, &links->reviewUrl, &links->shareUrlPrefix})
        EXPECT_EQ(url->find_first_of(" \t\n\"<>"), std::string::npos) << *url;
    EXPECT_EQ(links->shareUrlPrefix.back(), '=') << "the encoded message is appended as the last query value";
    EXPECT_EQ(LinkSettings::Shared(), links) << "loaded once, then shared";
}

TEST_F(LinkSettingsTest, MalformedAssetsAreRejectedWithThePointerOfTheFault) {
    struct Case {
        std::string text;
        const char* error;
    };
    // Kept without braces so that a case can add to it: "{" + full + "}" is valid, while one more
    // field before the closing brace makes the unknown-field case.
    const std::string full =
        R"("videoChannelUrl": "https://a", "reviewUrl": "https://b", "shareUrlPrefix": "https://c?t=")";
    const Case cases[] = {
        {"{", "not JSON"},
        {"[]", "/: not an object"},
        {R"({"videoChannelUrl": "https://a", "reviewUrl": "https://b"})", "/shareUrlPrefix: missing"},
        {R"({"videoChannelUrl": 3, "reviewUrl": "https://b", "shareUrlPrefix": "x"})", "/videoChannelUrl: not a string"},
        {"{" + full + R"(, "storeUrl": "https://d"})", "/storeUrl: unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(LinkSettings::FromJson(c.text, error), nullptr);
        // Compared as a whole, so the path in front of the colon is part of the contract: it names
        // the field at fault, or "/" for the document itself.
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    auto ok = LinkSettings::FromJson("{" + full + "}", error);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(error, "");
    EXPECT_EQ(ok->reviewUrl, "https://b");
}

TEST_F(LinkSettingsTest, AMissingOrBrokenAssetLogsEachDistinctErrorOnceAndLoadsOnceMended) {
    // Copies the current services and replaces just the resources. The swap lasts until the end of
    // the test.
    Platform::Services s = Platform::Services::Get();
    s.resources = &memory;
    Platform::ScopedServices swap(s);
    // Asked twice: both calls fail, yet the same error text is logged once.
    EXPECT_EQ(LinkSettings::Shared(), nullptr);
    EXPECT_EQ(LinkSettings::Shared(), nullptr);
    EXPECT_EQ(log.Texts(Platform::LogLevel::Error),
              std::vector<std::string>{"LinkSettings: the asset \"settings/links\" is missing"});
    log.Clear();
    // Two fields are missing here as well, but the one with the wrong type is what gets reported.
    memory.texts["settings/links"] = R"({"reviewUrl": 1})";
    EXPECT_EQ(LinkSettings::Shared(), nullptr);
    EXPECT_EQ(LinkSettings::Shared(), nullptr);
    EXPECT_EQ(log.Texts(Platform::LogLevel::Error),
              std::vector<std::string>{"LinkSettings: settings/links: /reviewUrl: not a string"});
    memory.texts["settings/links"] = R"({"videoChannelUrl": "https://v", "reviewUrl": "https://r", "shareUrlPrefix": "https://s?text="})";
    // No ForgetShared() in between: a failed load is not remembered as the result, so the next
    // call tries again.
    auto links = LinkSettings::Shared();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->videoChannelUrl, "https://v");
    EXPECT_EQ(links->shareUrlPrefix, "https://s?text=");
}

}  // namespace
