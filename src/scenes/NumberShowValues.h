#pragma once
// The timing of the Numbers scene's counting performance and the shape of a number's glide: a
// read-only data asset, authored as JSON (assets/settings/NumberShowValues.json):
//
//   {"PerformanceDuration": 2.0, "NumbervoiceDelay": 0.5, "RetireNumberDuration": 1.0,
//    "translateCurve": [[0, 0, 0, 2], [1, 1, 0, 0]]}
//
// The controller and every number hold the same object (NumberShowValues::Shared gives everyone
// who names one path the same object), so the performance's waits and the numbers' glides agree.
// Every field is optional (the defaults below); anything unknown or malformed is an error.
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Curve.h"
#include "platform/scene/Fields.h"

class NumberShowValues {
public:
    // Game seconds from a number's appearance to the moment it is sent to its place.
    float PerformanceDuration = 2.0f;
    // Game seconds from a number's appearance to its voice; the wait after the voice is
    // PerformanceDuration minus this (a negative difference ends at once).
    float NumbervoiceDelay = 0.5f;
    // Game seconds of a number's glide to its place, and of the wait after it is sent there
    // before the next number comes forward.
    float RetireNumberDuration = 1.0f;
    // Maps the glide's normalized time 0..1 to its interpolation parameter (clamped to [0, 1]
    // when used). Default: a straight line.
    Platform::Curve translateCurve = Platform::Curve::Linear(0, 0, 1, 1);

    void Fields(Platform::FieldVisitor& v) {
        v("PerformanceDuration", PerformanceDuration);
        v("NumbervoiceDelay", NumbervoiceDelay);
        v("RetireNumberDuration", RetireNumberDuration);
        v("translateCurve", translateCurve);
    }

    // Resource path of the scene's asset.
    static constexpr std::string_view defaultAssetPath = "settings/NumberShowValues";

    // The asset at `path` (a resource path without extension), loaded through the resource store
    // on first request and shared after. Null, with an error line naming the asset and the fault,
    // when it is missing or malformed (tried again on the next request).
    static std::shared_ptr<const NumberShowValues> Shared(std::string_view path = defaultAssetPath);
    // Drops the loaded assets (tests, reloads).
    static void ForgetShared();
    // Parses the asset's text; null with `error` set (JSON pointer and reason) when malformed.
    static std::shared_ptr<const NumberShowValues> FromJson(std::string_view text, std::string& error);
};
