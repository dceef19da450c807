// The software mix: one 1,024-frame stereo buffer with N playing voices (clips at 44.1 kHz,
// resampled to 48 kHz, with group gains, ramps and clamping) against a plain loop that adds N
// float buffers of the same length times a gain; and the heap allocations of a Render call.
#include <benchmark/benchmark.h>

#include <vector>

#include "Ratios.h"
#include "platform/audio/AudioMixer.h"
#include "support/AllocationCounter.h"

namespace {

constexpr size_t kFrames = 1024;

void FillMixer(Platform::AudioMixer& m, int voices) {
    for (int i = 0; i < voices; ++i)
        m.Play(Platform::AudioClip::Tone("t", 200 + 10 * i, 30, 0.02f, 44100, 1 + i % 2),
               {true, 0.8f, static_cast<Platform::MixerGroup>(1 + i % 3)});
}

void BM_MixerRender(benchmark::State& state) {
    Platform::AudioMixer m(48000, 2);
    FillMixer(m, static_cast<int>(state.range(0)));
    m.TransitionTo("Secondary", 0);
    std::vector<float> out(kFrames * 2);
    for (auto _ : state) {
        m.Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kFrames));
}
BENCHMARK(BM_MixerRender)->Arg(1)->Arg(8)->Arg(32);

// The baseline: N stereo buffers already at the output rate, summed with a fixed gain.
void BM_PlainSum(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::vector<float>> inputs(static_cast<size_t>(n), std::vector<float>(kFrames * 2, 0.01f));
    std::vector<float> out(kFrames * 2);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (const auto& in : inputs)
            for (size_t i = 0; i < out.size(); ++i) out[i] += 0.8f * in[i];
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kFrames));
}
BENCHMARK(BM_PlainSum)->Arg(1)->Arg(8)->Arg(32);

void BM_MixerRenderAllocations(benchmark::State& state) {
    Platform::AudioMixer m(48000, 2);
    FillMixer(m, 32);
    std::vector<float> out(kFrames * 2);
    m.Render(out.data(), kFrames);
    size_t allocations = 0;
    for (auto _ : state) {
        TestSupport::AllocationScope scope;
        m.Render(out.data(), kFrames);
        allocations += scope.Count();
    }
    Bench::ReportFigure("Mixer Render heap allocations per 1,024-frame buffer, 32 voices",
                        static_cast<double>(allocations) / static_cast<double>(state.iterations()), "allocations");
}
BENCHMARK(BM_MixerRenderAllocations);

}  // namespace

BRINDLE_RATIO("Mixer Render vs plain sum, 1 voice", "BM_MixerRender/1", "BM_PlainSum/1", 0, true)
BRINDLE_RATIO("Mixer Render vs plain sum, 8 voices", "BM_MixerRender/8", "BM_PlainSum/8", 0, true)
BRINDLE_RATIO("Mixer Render vs plain sum, 32 voices", "BM_MixerRender/32", "BM_PlainSum/32", 0, true)
