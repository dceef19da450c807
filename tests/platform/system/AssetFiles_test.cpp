// The file layer: scenes, templates and the scene list come through the installed AssetFiles, so
// the same runtime reads them from a folder, a package's assets or memory; no path leaves the root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/system/AssetFiles.h"
#include "platform/base/Log.h"
#include "platform/system/ResourceStore.h"
#include "platform/scene/Runtime.h"
#include "platform/system/Services.h"

using namespace Platform;

TEST(AssetFiles, OnlyRelativePathsInsideTheRootAreSafe) {
    struct Case {
        std::string path;
        bool safe;
    } cases[] = {
        {"scenes/index.json", true}, {"a/..b/c", true},  {"", false},        {"/etc/passwd", false},
        {"../x", false},             {"a/../../x", false}, {"a/..", false}, {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeAssetPath(c.path), c.safe) << c.path;
}

TEST(AssetFiles, AFolderReadsItsFilesAndNothingOutsideIt) {
    auto base = std::filesystem::temp_directory_path() / ("brindle-assets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "root" / "locales");
    std::ofstream(base / "root" / "locales" / "locales.tsv") << "key\ten\n";
    std::ofstream(base / "secret.txt") << "outside";
    FolderAssetFiles files(base / "root");
    EXPECT_EQ(files.Read("locales/locales.tsv"), "key\ten\n");
    EXPECT_FALSE(files.Read("../secret.txt"));
    EXPECT_FALSE(files.Read((base / "secret.txt").string()));
    EXPECT_FALSE(files.Read("locales"));  // a folder is not a file
    EXPECT_FALSE(files.Exists("locales/missing.tsv"));
    // The resource store resolves its extensions through the same layer.
    FolderResourceStore store(base / "root");
    EXPECT_EQ(store.LoadText("locales/locales"), "key\ten\n");
    EXPECT_FALSE(store.LoadText("../secret"));
    std::filesystem::remove_all(base);
}

TEST(AssetFiles, TheRuntimeReadsScenesTemplatesAndTheListThroughTheInstalledLayer) {
    MemoryAssetFiles memory;
    memory.files["scenes/index.json"] = R"({"scenes": ["Start", "Other"]})";
    memory.files["scenes/Start.json"] = R"({"objects": [{"name": "Root", "children": [{"template": "Thing"}]}]})";
    memory.files["templates/Thing.json"] = R"({"objects": [{"name": "Thing"}]})";
    Services services = Services::Get();
    services.assets = &memory;
    ScopedServices installed(services);
    LogCapture log;
    Runtime runtime("/no/such/folder");  // nothing is read from disk

    EXPECT_EQ(runtime.SceneList(), (std::vector<std::string>{"Start", "Other"}));
    ASSERT_TRUE(runtime.LoadSceneNow("Start")) << (log.Lines().empty() ? "" : log.Lines().back().text);
    EXPECT_NE(runtime.FindObject("/Root/Thing"), nullptr);
    EXPECT_FALSE(runtime.LoadSceneNow("Other"));
    EXPECT_TRUE(log.Contains("Scene 'Other' not found (memory:scenes/Other.json)"));
    EXPECT_EQ(runtime.ActiveSceneName(), "Start");
}
