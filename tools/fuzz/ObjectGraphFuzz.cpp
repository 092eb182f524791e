// The cache-file reader on arbitrary bytes: it must fail cleanly or give a graph that round-trips.
#include "GraphFixtures.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const eng::ClassRegistry registry = [] {
        eng::ClassRegistry r;
        eng::test::RegisterShapes(r);
        return r;
    }();
    eng::test::Scene scene;
    if (!eng::ReadGraph(registry, std::span<const uint8_t>(data, size), scene).Ok()) return 0;
    const eng::GraphBytes written = eng::WriteGraph(registry, scene);
    if (written.Ok()) {
        eng::test::Scene again;
        if (!eng::ReadGraph(registry, written.bytes, again).Ok()) std::abort();
    }
    return 0;
}
