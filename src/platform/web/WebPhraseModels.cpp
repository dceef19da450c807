// The phrase models of the browser build: read from the file each language's package brings
// (/assets/text/phrases-CODE.bin, web/Web.cmake), not compiled into the code every player
// downloads. Until the package is in, a text of that language breaks by the pair rules alone.
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/base/Log.h"
#include "platform/base/PhraseModelFile.h"

namespace Platform::PhraseModels {

namespace {

struct Loaded {
    std::unique_ptr<OwnedModel> owned;
    bool refused = false;  // the file was there and wrong: said once, not read again
};

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

const Model* Find(Language language) {
    static Loaded loaded[3];
    const char* code = language == Language::SimplifiedChinese    ? "zh"
                       : language == Language::TraditionalChinese ? "tw"
                                                                  : "ja";
    Loaded& slot = loaded[static_cast<int>(language)];
    if (slot.owned) return &slot.owned->model;
    if (slot.refused) return nullptr;
    const std::string path = std::string("/assets/text/phrases-") + code + ".bin";
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // The package brings the model with the language's font: the font without it is a package
        // made wrong, which the line breaks of that language would otherwise hide.
        if (Exists(std::string("/assets/fonts/brindle-") + code + ".otf"))
            Debug::LogErrorOnce(path + ": not in the package of '" + code + "', its lines break without phrases");
        return nullptr;
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::string error;
    slot.owned = ReadModelFile(bytes, error);
    if (!slot.owned) {
        slot.refused = true;
        Debug::LogError(path + ": " + error + "; its lines break without phrases");
        return nullptr;
    }
    return &slot.owned->model;
}

}  // namespace Platform::PhraseModels
