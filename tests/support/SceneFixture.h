#pragma once
// Builds a scene from a JSON snippet, steps frames with a fixed delta and exposes the log.
//
//   SceneFixture f;
//   f.Load(R"({"objects": [ ... ]})");
//   f.Step(3);
#include <gtest/gtest.h>

#include <string>

#include "platform/base/AudioClip.h"
#include "platform/base/Log.h"
#include "platform/system/PreferenceStore.h"
#include "platform/system/ResourceStore.h"
#include "platform/scene/Runtime.h"
#include "platform/system/Services.h"
#include "platform/system/SystemServices.h"

#ifndef BRINDLE_ASSETS
#define BRINDLE_ASSETS "assets"
#endif

namespace TestSupport {

// The unit tests link no backend decoder: every audio file that exists under the asset root
// decodes as a half-second tone, so scenes with real clip paths load as they do in the game
// (a path with no file behind it still gives no clip).
class ToneAudioDecoder : public Platform::AudioDecoder {
public:
    std::shared_ptr<const Platform::AudioClip> Decode(const std::string&, Platform::AudioFileType,
                                                      const std::string& name) override {
        return Platform::AudioClip::Tone(name, 440, 0.5, 0.2f);
    }
};

class SceneFixture {
public:
    explicit SceneFixture(double fixedDelta = 1.0 / 60.0, std::string assetRoot = BRINDLE_ASSETS)
        : resources(assetRoot), services(MakeServices()), runtime(assetRoot) {
        runtime.SetFixedDelta(fixedDelta);
        resources.SetAudioDecoder(&toneDecoder);
    }

    // Loads the snippet as scene `name`; fails the test (and returns false) when it doesn't load.
    bool Load(const std::string& json, const std::string& name = "TestScene") {
        bool ok = runtime.LoadSceneFromText(name, json, name + ".json");
        EXPECT_TRUE(ok) << "scene did not load:\n" << ErrorText();
        return ok;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime.Step(0);
    }
    Platform::SceneObject* Find(const std::string& path) const { return runtime.FindObject(path); }
    template <class T>
    T* Get(const std::string& path) const {
        Platform::SceneObject* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    std::string ErrorText() const {
        std::string out;
        for (auto& l : log.Lines())
            if (l.level == Platform::LogLevel::Error) out += l.text + "\n";
        return out;
    }

    ToneAudioDecoder toneDecoder;
    Platform::LogCapture log;
    Platform::MemoryPreferenceStore prefs;
    Platform::FolderResourceStore resources;
    Platform::RecordingSystemServices system;
    Platform::ScopedServices services;
    Platform::Runtime runtime;

private:
    Platform::Services MakeServices() {
        Platform::Services s;
        s.prefs = &prefs;
        s.resources = &resources;
        s.system = &system;
        return s;
    }
};

}  // namespace TestSupport
