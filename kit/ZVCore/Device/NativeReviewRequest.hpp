// The store's in-app review request of this platform: a timed routine that asks nothing and reports
// nothing. Needs eng_routines.
#pragma once

#include "engine/routines/Routine.hpp"

#include <functional>

namespace ZVCore {

class NativeReviewRequest {
public:
    using Callback = std::function<void()>;

    // Ends after one frame and calls neither callback.
    [[nodiscard]] static eng::Routine RequestReview(Callback failedCallback, Callback showedCallback);
};

} // namespace ZVCore
