/*
 * Keeps file writes in an in-memory list and answers existence checks and reads from that list.
 */
#include "platform/SystemServices.h"

#include <algorithm>
#include <string>

namespace Platform {

bool RecordingSystemServices::FileExists(const std::string& path) const {
    return std::any_of(writtenFiles.begin(), writtenFiles.end(), [&](const auto& f) { return f.first == path; });
}
std::optional<std::string> RecordingSystemServices::ReadText(const std::string& path) const {
    // Searches newest first: writing a path twice leaves two entries, and the later one must win.
    for (auto it = writtenFiles.rbegin(); it != writtenFiles.rend(); ++it)
        if (it->first == path) return std::string(it->second.begin(), it->second.end());
    return std::nullopt;
}
bool RecordingSystemServices::WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    writtenFiles.emplace_back(path, bytes);
    return true;
}
// The explicit length keeps the NUL, at which a plain literal would end.
std::string RecordingSystemServices::InvalidFileNameChars() const { return std::string("\0/", 2); }
std::string RecordingSystemServices::InvalidPathChars() const { return std::string("\0", 1); }

}  // namespace Platform
