#pragma once
// The language whose script forms texts are drawn in when a label names none of its own: a
// language code of the locale table ("en", "ja", "zh", "tw", ...). Han characters differ between
// Japanese, Chinese simplified and Chinese traditional, and the backend's text renderer draws
// each of them with its own region's font, chosen by this code. The game sets it whenever it
// loads a language; empty until then (the renderer's fonts without a language preference).
// Process-wide, like the locale table it follows; read and written on the main thread only.
#include <string>

namespace Platform {

void SetTextLanguage(std::string code);
const std::string& TextLanguage();

}  // namespace Platform
