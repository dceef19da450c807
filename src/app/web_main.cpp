// brindle in a web page: the page passes its query (?scene=NAME) as arguments; the browser runs
// the frame loop.
#include <cstring>
#include <string>

#include "platform/web/WebApp.h"

int main(int argc, char** argv) {
    Platform::Web::WebOptions options;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--scene") == 0) options.scene = argv[i + 1];
    return Platform::Web::StartWebApp(options);
}
