/*
 * Walks the list front to back, skipping handles that no longer give an object.
 */
#include "game/Gameplay/ExecutionOrderManager.hpp"

#include "engine/core/Object.hpp"

void ExecutionOrderManager::OnCreate() {
    for (const auto& handle : m_executionOrderList)
        if (eng::Object* object = handle.Get()) object->SetActive(true);
}
