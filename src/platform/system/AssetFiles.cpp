/*
 * Reads whole files below a root folder, checking the path's parts before the disk is touched;
 * failures come back as false or nothing.
 */
#include "platform/system/AssetFiles.h"

#include <fstream>
#include <sstream>

namespace Platform {

bool IsSafeAssetPath(const std::string& relative) {
    if (relative.empty() || relative.find('\0') != std::string::npos) return false;
    std::filesystem::path p(relative);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// A folder counts as missing, and the error code overload turns file system errors into false
// instead of an exception.
bool FolderAssetFiles::Exists(const std::string& relative) const {
    std::error_code ec;
    return IsSafeAssetPath(relative) && std::filesystem::is_regular_file(root_ / relative, ec);
}

std::optional<std::string> FolderAssetFiles::Read(const std::string& relative) const {
    if (!Exists(relative)) return std::nullopt;
    std::ifstream in(root_ / relative, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // Checks the input stream, not `ss`: an empty file sets the fail bit on `ss` but still reads
    // as an empty string.
    if (in.bad()) return std::nullopt;
    return ss.str();
}

}  // namespace Platform
