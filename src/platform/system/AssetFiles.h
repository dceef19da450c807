#pragma once
// The platform's file layer for the game's own files: scenes, templates, the resources (locale
// table, data assets such as the settings defaults, animation controllers) read by path relative
// to the asset root. A package folder, an app bundle's assets or a browser's preloaded file system
// each provide one; the engine never opens an asset with a file stream of its own.
// Paths are relative and never leave the root: an absolute path or one with a ".." part reads as
// missing.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace Platform {

class AssetFiles {
public:
    virtual ~AssetFiles() = default;
    // The whole file, or nothing when it is missing, unreadable or the path is not a safe one.
    virtual std::optional<std::string> Read(const std::string& relative) const = 0;
    virtual bool Exists(const std::string& relative) const = 0;
    // Where the file is, for messages (a real path where there is one).
    virtual std::string Describe(const std::string& relative) const = 0;
};

// Whether a path stays inside the root: relative, not empty, no ".." part.
bool IsSafeAssetPath(const std::string& relative);

// Files under a folder on disk (or in the browser's file system).
class FolderAssetFiles : public AssetFiles {
public:
    explicit FolderAssetFiles(std::filesystem::path root) : root_(std::move(root)) {}
    std::optional<std::string> Read(const std::string& relative) const override;
    bool Exists(const std::string& relative) const override;
    std::string Describe(const std::string& relative) const override { return (root_ / relative).string(); }
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

// Files held in memory by relative path: for tests.
class MemoryAssetFiles : public AssetFiles {
public:
    std::optional<std::string> Read(const std::string& relative) const override {
        auto it = files.find(relative);
        if (it == files.end() || !IsSafeAssetPath(relative)) return std::nullopt;
        return it->second;
    }
    bool Exists(const std::string& relative) const override { return Read(relative).has_value(); }
    std::string Describe(const std::string& relative) const override { return "memory:" + relative; }
    std::map<std::string, std::string> files;
};

}  // namespace Platform
