/*
 * Writes files so that a reader finds complete contents under the final name, never a half-written
 * file. Both writers fill a temporary file in the target's folder, flush and close it, and only
 * then give it the final name: one replaces what is there, the other refuses to. The folder is
 * flushed last so the new name itself reaches the disk. Temporary names end in the process id,
 * which the cleanup uses to recognise leftovers of processes that have ended.
 */
#include "platform/system/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace Platform {

namespace {
// Reads errno, so call it straight after the failing call, before a close or unlink can change the
// value.
std::string Reason(const std::string& what, const std::filesystem::path& p) {
    return what + " '" + p.string() + "': " + std::strerror(errno);
}

// One write may take fewer bytes than asked, so it goes on from where the last one stopped, and
// retries when a signal interrupted it. Zero bytes succeed at once.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
// Flushes and closes a temporary file whose bytes were written (`written`) through `fd`. On any
// failure the file is removed and `reason` says what failed.
bool SyncAndClose(int fd, const std::filesystem::path& temp, bool written, std::string& reason) {
    // The flush must come before the caller's rename or link; otherwise a crash could leave the
    // final name on a file whose bytes never reached the disk. After a failed write the flush is
    // skipped, so errno still describes the write.
    if (!written || ::fsync(fd) != 0) {
        reason = Reason(written ? "cannot flush" : "cannot write", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        reason = Reason("cannot close", temp);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// False only when the system says no process has this id; a process of another user, or a system
// that cannot tell, counts as running.
bool ProcessMayRun(pid_t pid) {
    // Signal 0 delivers nothing and only checks that the process exists. Ids of 0 and below are
    // not asked about, because kill takes them as process groups.
    return pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH;
}
}  // namespace

const char* WriteStepName(WriteStep step) {
    switch (step) {
        case WriteStep::BeforeTempWrite: return "BeforeTempWrite";
        case WriteStep::PartialTempWrite: return "PartialTempWrite";
        case WriteStep::AfterTempWrite: return "AfterTempWrite";
        case WriteStep::AfterTempSync: return "AfterTempSync";
        case WriteStep::AfterRename: return "AfterRename";
        case WriteStep::AfterFolderSync: return "AfterFolderSync";
    }
    return "?";
}

std::string TempPrefixFor(const std::filesystem::path& file) { return file.filename().string() + ".tmp-"; }

// Removes a temporary file of `file` when it is old enough or when its writer is gone. Errors are
// passed over silently, so a missing folder simply means there is nothing to do.
void RemoveAbandonedTempFiles(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const std::string prefix = TempPrefixFor(file);
    const auto now = std::filesystem::file_time_type::clock::now();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        std::error_code fileEc;
        const auto touched = std::filesystem::last_write_time(it->path(), fileEc);
        if (fileEc) continue;  // gone already, or unreadable: nothing to decide on
        bool abandoned = now - touched >= kTempFileAbandonedAfter;
        const std::string_view id = std::string_view(name).substr(prefix.size());
        pid_t pid = 0;
        auto [rest, parsed] = std::from_chars(id.data(), id.data() + id.size(), pid);
        // The whole rest of the name must be a number: for "save.json.tmp-1234" process 1234 is
        // looked up, while "save.json.tmp-12x" can be removed by age alone.
        if (parsed == std::errc() && rest == id.data() + id.size() && !ProcessMayRun(pid)) abandoned = true;
        if (abandoned) std::filesystem::remove(it->path(), fileEc);
    }
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                         const WriteStepHook& hook) {
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    auto step = [&](WriteStep s) {
        if (hook) hook(s);
    };
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    // In the same folder because rename cannot cross file systems. The id keeps processes apart,
    // but not threads: two calls for the same file in one process must not overlap.
    std::filesystem::path temp = folder / (TempPrefixFor(file) + std::to_string(::getpid()));

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(Reason("cannot create", temp));
    step(WriteStep::BeforeTempWrite);
    // Written in two parts so the hook can run while the temporary file is incomplete; 5 bytes go
    // as 2 and then 3.
    size_t half = bytes.size() / 2;
    bool ok = WriteAll(fd, bytes.data(), half);
    if (ok) step(WriteStep::PartialTempWrite);
    ok = ok && WriteAll(fd, bytes.data() + half, bytes.size() - half);
    if (ok) step(WriteStep::AfterTempWrite);
    if (std::string reason; !SyncAndClose(fd, temp, ok, reason)) return fail(reason);
    step(WriteStep::AfterTempSync);
    // Replaces the old file in one step. Up to here a failure leaves the old file untouched.
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        std::string reason = Reason("cannot rename over", file);
        ::unlink(temp.c_str());
        return fail(reason);
    }
    step(WriteStep::AfterRename);
    // From here on the new contents are already in place, so a false result means only that the
    // rename may not survive a crash.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail(Reason("cannot open folder", folder));
    int rc = ::fsync(dir);
    // Some file systems cannot flush a folder (EINVAL); the rename itself has happened then.
    bool synced = rc == 0 || errno == EINVAL;
    // The message is built before the close, which could overwrite errno.
    std::string reason = synced ? std::string() : Reason("cannot flush folder", folder);
    ::close(dir);
    if (!synced) return fail(reason);
    step(WriteStep::AfterFolderSync);
    return true;
}

// Uses link instead of rename because link fails when the name is taken, so checking and creating
// are one step and an existing file is never replaced. `exists` tells that case from other
// failures.
bool WriteNewFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                            bool* exists) {
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    if (exists) *exists = false;
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    std::filesystem::path temp = folder / ("." + TempPrefixFor(file) + std::to_string(::getpid()));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(Reason("cannot create", temp));
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    if (std::string reason; !SyncAndClose(fd, temp, ok, reason)) return fail(reason);
    int linked = ::link(temp.c_str(), file.c_str());
    bool moved = false;
#ifdef RENAME_NOREPLACE
    if (linked != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK)) {
        // A file system without hard links: a rename that never replaces does the same.
        linked = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE);
        moved = linked == 0;
    }
#endif
    if (linked != 0) {
        // errno is from the link, or from the rename if that was tried after it; it must be read
        // before the unlink.
        bool taken = errno == EEXIST;
        std::string reason = taken ? "'" + file.string() + "' already exists" : Reason("cannot create", file);
        ::unlink(temp.c_str());
        if (exists) *exists = taken;
        return fail(reason);
    }
    // After a link the file has two names and the temporary one must go; after the rename it is
    // already gone.
    if (!moved) ::unlink(temp.c_str());
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);  // best effort: the file is complete and in place either way
        ::close(dir);
    }
    return true;
}

}  // namespace Platform
