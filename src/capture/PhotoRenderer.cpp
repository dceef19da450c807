#include "capture/PhotoRenderer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/render/Graphics.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT(PhotoRenderer)

namespace fs = std::filesystem;
using Platform::Debug::LogError;

namespace {
// The name as an error line may show it: control characters as '?'.
std::string Printable(const std::string& name) {
    std::string out;
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 letters, would be
    // negative, fall below 0x20 and be shown as '?'.
    for (char c : name) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out;
}

std::string Errno() {
    return std::strerror(errno);
}

// A file descriptor, closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Whether the open folder is `base` or lies beneath it. Climbs ".." from the folder itself, so
// the answer is where the folder really is, whatever links led to it.
bool IsBeneath(int folder, const struct stat& base) {
    Fd here(::openat(folder, ".", kFolderFlags));
    struct stat st {};
    if (!here || ::fstat(here.Get(), &st) != 0) return false;
    while (st.st_dev != base.st_dev || st.st_ino != base.st_ino) {
        Fd up(::openat(here.Get(), "..", kFolderFlags));
        struct stat upSt {};
        if (!up || ::fstat(up.Get(), &upSt) != 0) return false;
        if (upSt.st_dev == st.st_dev && upSt.st_ino == st.st_ino) return false;  // the root
        here = std::move(up);
        st = upSt;
    }
    return true;
}

enum class Walk { Inside, Missing, Outside, BrokenLink, Failed };

// Opens `folders` one below the other from the open folder `base`, following links but checking
// after every step that the folder reached is still beneath `base`; nothing is ever made, opened
// or written in a folder before that check. Inside: *out is the last folder. Missing (only
// without `create`): a folder does not exist yet. With `create` missing folders are made.
// Failed: *reason names the folder and why.
Walk OpenFolders(int base, const std::vector<std::string>& folders, bool create, Fd* out,
                 std::string* reason) {
    struct stat baseSt {};
    Fd here(::openat(base, ".", kFolderFlags));
    if (!here || ::fstat(here.Get(), &baseSt) != 0) {
        *reason = "cannot open the base folder: " + Errno();
        return Walk::Failed;
    }
    for (const std::string& part : folders) {
        Fd next(::openat(here.Get(), part.c_str(), kFolderFlags));
        if (!next && errno == ENOENT) {
            struct stat entry {};
            if (::fstatat(here.Get(), part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(entry.st_mode))
                return Walk::BrokenLink;
            if (!create) return Walk::Missing;
            if (::mkdirat(here.Get(), part.c_str(), 0777) != 0 && errno != EEXIST) {
                *reason = "cannot make the folder '" + part + "': " + Errno();
                return Walk::Failed;
            }
            next = Fd(::openat(here.Get(), part.c_str(), kFolderFlags));
        }
        if (!next) {
            *reason = "cannot open the folder '" + part + "': " + Errno();
            return Walk::Failed;
        }
        if (!IsBeneath(next.Get(), baseSt)) return Walk::Outside;
        here = std::move(next);
    }
    *out = std::move(here);
    return Walk::Inside;
}

// Creates `name` in the open folder with `bytes` only if the name is free: the bytes go to a
// temporary file with a short name of its own (so any name the file system takes can be
// saved), which is flushed and then linked to the name (the link fails if the name is taken, by
// another writer too) and removed. False with the reason in *error, *taken when the name was
// taken. The temporary file never outlives the call.
bool WriteNewFile(int folder, const std::string& name, std::string_view bytes, std::string* error,
                  bool* taken) {
    *taken = false;
    std::string temp;
    Fd fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        temp = ".photo-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        fd = Fd(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (!fd && errno != EEXIST) break;
    }
    if (!fd) {
        *error = "cannot create a temporary file: " + Errno();
        return false;
    }
    auto fail = [&](const std::string& what) {
        *error = what + " '" + temp + "': " + Errno();
        ::unlinkat(folder, temp.c_str(), 0);
        return false;
    };
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot write");
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd.Get()) != 0) return fail("cannot flush");
    if (::close(fd.Release()) != 0) return fail("cannot close");
    int linked = ::linkat(folder, temp.c_str(), folder, name.c_str(), 0);
    bool moved = false;
#ifdef RENAME_NOREPLACE
    if (linked != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK)) {
        // A file system without hard links: a rename that never replaces does the same.
        linked = ::renameat2(folder, temp.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
        moved = linked == 0;
    }
#endif
    if (linked != 0) {
        *taken = errno == EEXIST;
        *error = "cannot create it: " + Errno();
        ::unlinkat(folder, temp.c_str(), 0);
        return false;
    }
    if (!moved) ::unlinkat(folder, temp.c_str(), 0);
    ::fsync(folder);  // best effort: the file is complete and in place either way
    return true;
}
}  // namespace

void PhotoRenderer::OnCreate() { Init(); }

void PhotoRenderer::Init() {
    Platform::Camera* camera = nullptr;
    for (auto& child : Owner()->Children())
        if ((camera = child->GetComponentInChildren<Platform::Camera>(true))) break;
    renderCamera = camera;
    if (!camera) {
        LogError("PhotoRenderer: There is no child camera");
        return;
    }
    renderTexture = camera->targetTexture;
    if (!renderTexture) {
        LogError("PhotoRenderer: There is no render texture in child camera");
        return;
    }
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_PhotoRenderer_SaveImage>::Bind(this, &PhotoRenderer::OnSaveImage));
}

std::string PhotoRenderer::UnsafeNameReason(const std::string& imageName) {
    if (imageName.empty()) return "";
    if (imageName.find('\0') != std::string::npos) return "it contains a NUL character";
    if (imageName.find('\\') != std::string::npos) return "it contains a backslash";
    for (size_t begin = 0; begin <= imageName.size();) {
        size_t end = std::min(imageName.find('/', begin), imageName.size());
        if (imageName.compare(begin, end - begin, "..") == 0) return "it contains \"..\"";
        begin = end + 1;
    }
    if (fs::path(imageName).is_absolute() || imageName.front() == '/') return "it is an absolute path";
    if (imageName.back() == '/') return "it ends with \"/\"";
    return "";
}

void PhotoRenderer::OnSaveImage(GameEvent_PhotoRenderer_SaveImage& photoEvent) {
    const std::string& imageName = photoEvent.imageName;
    // 1. A name, and one that stays inside the base folder.
    if (imageName.empty()) {
        LogError("PhotoRenderer: can not save image with empty name");
        return;
    }
    auto refuse = [&](const std::string& reason) {
        LogError("PhotoRenderer: refused the image name '" + Printable(imageName) + "': " + reason +
                 "; nothing was saved");
    };
    if (std::string reason = UnsafeNameReason(imageName); !reason.empty()) return refuse(reason);
    // 2. The path as the base and the name spell it: the base folder, the folders below it and
    // the file's own name.
    const std::string path = ImageBasePath + imageName + ".png";
    const fs::path spelled(ImageBasePath);
    fs::path baseFolder = spelled.parent_path();
    if (baseFolder.empty()) baseFolder = ".";
    std::vector<std::string> folders{""};
    for (char c : spelled.filename().string() + imageName) {
        if (c != '/')
            folders.back() += c;
        else if (!folders.back().empty())
            folders.emplace_back();
    }
    const std::string fileName = folders.back() + ".png";
    folders.pop_back();
    auto cannotSave = [&](const std::string& reason) {
        LogError("PhotoRenderer: cannot save " + path + ": " + reason);
    };
    auto refuseOutside = [&] {
        std::error_code ec;
        refuse("it leads outside the base folder " +
               fs::weakly_canonical(fs::absolute(baseFolder, ec), ec).string());
    };

    // 3. The folders that exist already must lie in the base folder; then an existing picture is
    // never replaced (a link, dangling or not, counts as existing).
    Fd base(::open(baseFolder.c_str(), kFolderFlags));
    if (!base && errno != ENOENT) return cannotSave("cannot open the base folder: " + Errno());
    Fd folder;
    std::string reason;
    Walk walk = base ? OpenFolders(base.Get(), folders, false, &folder, &reason) : Walk::Missing;
    if (walk == Walk::Outside) return refuseOutside();
    if (walk == Walk::BrokenLink) return refuse("it passes through a link to a missing folder");
    if (walk == Walk::Failed) return cannotSave(reason);
    if (walk == Walk::Inside) {
        struct stat entry {};
        if (::fstatat(folder.Get(), fileName.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
            LogError("PhotoRenderer: Image name Already exists");
            return;
        }
        if (errno != ENOENT) return cannotSave(Errno());
    }
    if (!renderCamera || renderCamera->targetTexture != renderTexture) {
        LogError("PhotoRenderer: the capture camera or its render texture is gone");
        return;
    }

    // 4.-7. The texture's content as a 32-bit ARGB image.
    Platform::GraphicsDevice* device = Platform::GraphicsDevice::Current();
    std::optional<Platform::Image> image = device ? device->ReadPixels(*renderTexture) : std::nullopt;
    if (!image) {
        LogError("PhotoRenderer: could not read the render texture; nothing was saved to " + path);
        return;
    }
    // 8. PNG bytes, written whole or not at all, into folders made as needed (each checked as it
    // is entered, like those that were there).
    std::vector<uint8_t> png = image->EncodeToPNG();
    if (png.empty()) {
        LogError("PhotoRenderer: could not encode the picture; nothing was saved to " + path);
        return;
    }
    if (walk == Walk::Missing) {
        if (!base) {
            std::error_code ec;
            fs::create_directories(baseFolder, ec);
            base = Fd(::open(baseFolder.c_str(), kFolderFlags));
            if (!base) return cannotSave("cannot make the base folder: " + (ec ? ec.message() : Errno()));
        }
        walk = OpenFolders(base.Get(), folders, true, &folder, &reason);
        if (walk == Walk::Outside) return refuseOutside();
        if (walk == Walk::BrokenLink) return refuse("it passes through a link to a missing folder");
        if (walk != Walk::Inside) return cannotSave(reason);
    }
    std::string error;
    bool taken = false;
    if (!WriteNewFile(folder.Get(), fileName,
                      std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error,
                      &taken)) {
        if (taken) return LogError("PhotoRenderer: Image name Already exists");
        return cannotSave(error);
    }
    // 9.
    Platform::Debug::Log("Saved to " + path);
}
