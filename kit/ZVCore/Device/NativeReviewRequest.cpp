#include "kit/ZVCore/Device/NativeReviewRequest.hpp"

namespace ZVCore {

eng::Routine NativeReviewRequest::RequestReview(Callback /*failedCallback*/, Callback /*showedCallback*/) {
    co_await eng::NextFrame();
}

} // namespace ZVCore
