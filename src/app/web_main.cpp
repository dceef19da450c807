// brindle in a web page: the page passes its query (?scene=NAME) as arguments; the browser runs
// the frame loop.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "locale/LocaleManager.h"
#include "platform/web/WebApp.h"

namespace {

// A scene is named by letters, digits and underscores; anything else in the address (a path, a
// "..") cannot name one and is passed on as a name no scene has.
std::string SceneName(const char* query) {
    std::string name(query);
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_';
    });
    return plain ? name : std::string("(not a scene name)");
}

}  // namespace

int main(int argc, char** argv) {
    Platform::Web::WebOptions options;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--scene") == 0) options.scene = SceneName(argv[i + 1]);
    // The language the game chooses (stored, else the browser's), whose package the page brings.
    options.language = [] {
        LocaleManager::GetLiteral("Language_name");  // makes the choice if nothing has yet
        return LocaleManager::currentLanguage;
    };
    return Platform::Web::StartWebApp(options);
}
