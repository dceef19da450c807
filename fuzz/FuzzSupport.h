#pragma once
// What every fuzz target shares: the game's services over the shipped assets with an in-memory
// preference store, and a log that keeps nothing (a finding is a crash, a sanitizer report or a
// hang, never a log line). Each target defines LLVMFuzzerTestOneInput; the README says how to run them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Log.h"
#include "platform/system/PreferenceStore.h"
#include "platform/system/ResourceStore.h"
#include "platform/system/Services.h"
#include "platform/system/SystemServices.h"

namespace Fuzz {

class DroppedLog : public Platform::LogSink {
public:
    void Write(Platform::LogLevel, std::string_view) override {}
};

// Installed on first use and kept for the process (libFuzzer never returns to main).
struct Environment {
    Environment() : resources(BRINDLE_ASSETS) {
        Platform::Debug::AddSink(&log);
        Platform::Services s;
        s.prefs = &prefs;
        s.resources = &resources;
        s.system = &system;
        Platform::Services::Get() = s;
    }
    DroppedLog log;
    Platform::MemoryPreferenceStore prefs;
    Platform::FolderResourceStore resources;
    Platform::RecordingSystemServices system;
};

inline Environment& Env() {
    static Environment* env = new Environment();  // never destroyed: targets run until the process ends
    return *env;
}

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace Fuzz
