#pragma once
// One colour of the Colors scene, as a read-only data asset (assets/colors/<name>.json), shared by
// every colour entity and the presentation that names it:
//
//   { "nameLiteral": "color_red",
//     "colorGradient": { "colors": [[0, "#E53935"], [0.5, "#FF6F61"], [1, "#B71C1C"]] },
//     "voice": "Audio/Voices/color_red" }
//
// All three members are required. The gradient's start tints the colour's picture; the whole
// gradient colours the confetti, so that its pieces shimmer in shades of the one colour. The voice
// is a clip path under "Audio/Voices/": the resource store finds it in the player's language.
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/AudioClip.h"
#include "platform/base/Curve.h"
#include "platform/scene/Fields.h"

class ColorDefinition {
public:
    void Fields(Platform::FieldVisitor& v);

    // Locale key of the colour's name, sent with the name-shown event.
    std::string nameLiteral;
    // The colour, evaluated at a time in 0..1.
    Platform::Gradient colorGradient;
    // The spoken name of the colour (a clip path without extension).
    Platform::AssetPath voice;

    // The voice clip in the language chosen now (current language, then English, then the plain
    // path); null when none of them exists.
    std::shared_ptr<const Platform::AudioClip> LoadVoice() const;

    // The asset at `path` ("colors/red"), loaded through the resource store on first request and
    // shared after. Null, with an error line naming the asset and the fault, when it is missing or
    // malformed (not remembered: the next request tries again).
    static std::shared_ptr<const ColorDefinition> Shared(std::string_view path);
    // Drops the loaded assets (tests, reloads).
    static void ForgetShared();
    // Parses an asset's text; null with `error` set ("/colorGradient: ...") when it is not one.
    static std::shared_ptr<const ColorDefinition> FromJson(std::string_view text, std::string& error);
};
