// Test component that records every callback it gets into a shared trace.
#pragma once

#include "engine/core/Component.hpp"

#include <string>
#include <vector>

namespace eng::testing {

using Trace = std::vector<std::string>;

class Probe : public Component {
public:
    Probe(Trace& trace, std::string label) : m_trace(&trace), m_label(std::move(label)) {}

    // Fixed steps are only traced when asked for, to keep frame traces short.
    bool traceFixedSteps = false;

protected:
    void OnCreate() override { Add("create"); }
    void OnEnable() override { Add("enable"); }
    void OnDisable() override { Add("disable"); }
    void OnFirstFrame() override { Add("first"); }
    void OnUpdate() override { Add("update"); }
    void OnLateUpdate() override { Add("late"); }
    void OnFixedStep() override {
        if (traceFixedSteps) Add("fixed");
    }
    void OnDestroy() override { Add("destroy"); }
    void OnHierarchyChanged() override { Add("hierarchy"); }

    void Add(const std::string& what) { m_trace->push_back(what + ":" + m_label); }

    Trace* m_trace;
    std::string m_label;
};

} // namespace eng::testing
