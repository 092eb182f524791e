// Activates the game scene's manager objects in list order when it is created, which fixes the order of
// their one-time initialisations.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <vector>

namespace eng {
class Object;
}

class ExecutionOrderManager final : public eng::Component {
public:
    // Editor-set.
    std::vector<eng::Handle<eng::Object>> m_executionOrderList;

protected:
    void OnCreate() override;
};
