#pragma once
// The game's version, as the build names it (the project version in CMakeLists.txt).
#ifndef BRINDLE_VERSION
#define BRINDLE_VERSION "0.0.0"
#endif

namespace Brindle::Game {
inline constexpr const char* kGameVersion = BRINDLE_VERSION;
}
