// The phrase models compiled in (PhraseModels.cpp): every build but the browser's.
#include "platform/base/PhraseModels.h"

namespace Platform::PhraseModels {

const Model* Find(Language language) {
    switch (language) {
        case Language::SimplifiedChinese:
            return &kSimplifiedChinese;
        case Language::TraditionalChinese:
            return &kTraditionalChinese;
        case Language::Japanese:
            break;
    }
    return &kJapanese;
}

}  // namespace Platform::PhraseModels
