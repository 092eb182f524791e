// A loading spinner that stays on while requests are pending: AddRequest shows it, the matching
// RemoveRequest (or Clear) hides it. Showing and hiding switch its own object and m_turnOnObjects on and
// off. It starts hidden. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <vector>

namespace ZVCore {

class LoadingSpinnerWidget : public eng::Component {
public:
    // Editor-set: objects shown and hidden with the spinner.
    std::vector<eng::Handle<eng::Object>> m_turnOnObjects;

    void AddRequest();
    // Never below 0: an unmatched call just keeps the spinner hidden.
    void RemoveRequest();
    void Clear();
    void ActivateSpinner(bool active);

    [[nodiscard]] int NumPendingRequests() const noexcept { return m_numPendingRequests; }

protected:
    void OnCreate() override;

private:
    int m_numPendingRequests = 0;
};

} // namespace ZVCore
