// Glue of the social SDK: started at construction, told of app activations on resume. Standard
// library only for now.
#pragma once

namespace ZVCore {

// Least form: filled in with the social SDK glue.
class CircletManager {
public:
    CircletManager() = default;
    void DoOnApplicationPause(bool /*paused*/) {}
};

} // namespace ZVCore
