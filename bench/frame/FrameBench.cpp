// Cost of the frame loop itself: an empty frame, and a frame with many components updating,
// reported per component so a regression in the update walk shows up as a per-component figure.
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"

#include <benchmark/benchmark.h>

namespace {

class Spinner final : public eng::Component {
public:
    float angle = 0.0f;

protected:
    void OnUpdate() override { angle += 0.01f; }
};

// A component with no per-frame callbacks: it must cost nothing per frame.
class Idle final : public eng::Component {};

void BM_EmptyFrame(benchmark::State& state) {
    eng::Engine engine;
    engine.RunFrame(1.0 / 60.0);
    for (auto _ : state)
        engine.RunFrame(1.0 / 60.0);
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWithUpdatingComponents(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    eng::Engine engine;
    for (int i = 0; i < count; ++i)
        eng::Object::Create("spinner").AddComponent<Spinner>();
    engine.RunFrame(1.0 / 60.0);
    for (auto _ : state)
        engine.RunFrame(1.0 / 60.0);
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(10000);

void BM_FrameWithIdleComponents(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    eng::Engine engine;
    for (int i = 0; i < count; ++i)
        eng::Object::Create("idle").AddComponent<Idle>();
    engine.RunFrame(1.0 / 60.0);
    for (auto _ : state)
        engine.RunFrame(1.0 / 60.0);
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
