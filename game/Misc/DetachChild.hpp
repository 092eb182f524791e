// Lets a weapon part (a trail, a banner) leave its weapon at the first frame so it no longer follows it,
// and destroys that part with the component. Needs eng_core and MeshLook.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

class MeshLook;

class DetachChild final : public eng::Component {
public:
    void SetChild(eng::Object* child);
    [[nodiscard]] eng::Object* Child() const noexcept { return m_child.Get(); }
    // The first mesh look in the child's hierarchy, or null.
    [[nodiscard]] MeshLook* GetChildMeshRenderer() const;

protected:
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    eng::Handle<eng::Object> m_child;
};
