#include "platform/ResourceStore.h"

#include <fstream>
#include <sstream>

namespace Platform {

namespace {
bool IsSafeRelative(const std::string& path) {
    // Resource paths come from scene data and code; they never leave the asset root.
    std::filesystem::path p(path);
    if (p.is_absolute()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return !path.empty();
}
}  // namespace

std::optional<std::filesystem::path> FolderResourceStore::Resolve(const std::string& path,
                                                                  const std::vector<std::string>& extensions) const {
    if (!IsSafeRelative(path)) return std::nullopt;
    std::error_code ec;
    for (const auto& ext : extensions) {
        auto candidate = root_ / (path + ext);
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    auto plain = root_ / path;
    if (std::filesystem::is_regular_file(plain, ec)) return plain;
    return std::nullopt;
}

std::optional<std::string> FolderResourceStore::LoadText(const std::string& path) const {
    auto file = Resolve(path, {".tsv", ".txt", ".json", ".csv"});
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<std::string> MemoryResourceStore::LoadText(const std::string& path) const {
    auto it = texts.find(path);
    if (it == texts.end()) return std::nullopt;
    return it->second;
}

}  // namespace Platform
