#pragma once
// Replacing a file so that a crash or kill at any moment leaves either its old or its new
// contents: the bytes go to a temporary file in the same folder, which is flushed to the device,
// renamed over the target, and then the folder itself is flushed so the rename is durable.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// The points between the steps of a replacement, in order (tests stop a process at each).
enum class WriteStep {
    BeforeTempWrite,   // temporary file created, nothing written
    PartialTempWrite,  // half of the bytes written
    AfterTempWrite,    // all bytes written, not yet flushed
    AfterTempSync,     // temporary file flushed and closed
    AfterRename,       // renamed over the target
    AfterFolderSync,   // folder flushed: done
};
const char* WriteStepName(WriteStep step);
using WriteStepHook = std::function<void(WriteStep)>;

// Replaces `file` with `bytes`. False on failure, with the reason in *error (the target is then
// unchanged and the temporary file removed).
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr,
                         const WriteStepHook& hook = {});

// Creates `file` with `bytes` only if nothing exists under that name: the bytes go to a temporary
// file in the same folder, which is flushed and then linked to the name (the link fails if the
// name is taken, by another writer too, so nothing is ever replaced) and removed. A reader never
// sees a partial file. False on failure, with the reason in *error; *exists is set when the
// name was taken. The temporary file never outlives the call.
bool WriteNewFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr,
                            bool* exists = nullptr);

// The temporary files a replacement of `file` uses start with this name; WriteFileAtomically's
// end in the writer's process id.
std::string TempPrefixFor(const std::filesystem::path& file);

// A temporary file untouched for this long is a leftover, whoever made it: a replacement takes
// milliseconds.
constexpr std::chrono::seconds kTempFileAbandonedAfter{60};

// Removes the temporary files of replacements of `file` that no running writer can still be
// using: those untouched for kTempFileAbandonedAfter, and those whose writer's process no longer
// exists. A fresh one of a live process (another copy of the program saving over the same file)
// is left alone, as is a fresh one whose name gives no process id. Removal failures are ignored:
// the next opening tries again.
void RemoveAbandonedTempFiles(const std::filesystem::path& file);

}  // namespace Platform
