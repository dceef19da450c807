#pragma once
// The resource store: assets loaded by path relative to the asset root and without extension
// ("locales/locales", "Audio/Sound/sound_button"). A missing resource returns nothing; the caller
// writes whatever log line its own contract asks for.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

class ResourceStore {
public:
    virtual ~ResourceStore() = default;
    // Text resources: tried with the extensions .tsv, .txt, .json, .csv, then as given.
    virtual std::optional<std::string> LoadText(const std::string& path) const = 0;
    // The file a path without extension resolves to, trying the given extensions in order.
    virtual std::optional<std::filesystem::path> Resolve(const std::string& path,
                                                         const std::vector<std::string>& extensions) const = 0;
};

// Resources from a folder on disk.
class FolderResourceStore : public ResourceStore {
public:
    explicit FolderResourceStore(std::filesystem::path root) : root_(std::move(root)) {}
    std::optional<std::string> LoadText(const std::string& path) const override;
    std::optional<std::filesystem::path> Resolve(const std::string& path,
                                                 const std::vector<std::string>& extensions) const override;
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

// Resources held in memory by path (without extension): for tests.
class MemoryResourceStore : public ResourceStore {
public:
    std::optional<std::string> LoadText(const std::string& path) const override;
    std::optional<std::filesystem::path> Resolve(const std::string&, const std::vector<std::string>&) const override {
        return std::nullopt;
    }
    std::map<std::string, std::string> texts;
};

}  // namespace Platform
