// Glue to the social SDK: initialised at construction; once it reports itself initialised, each app
// activation (start and every resume) is reported. Main thread; needs the SDK simulator.
#pragma once

#include <memory>

namespace ZVCore {

class CircletManager {
public:
    CircletManager();
    ~CircletManager();
    CircletManager(const CircletManager&) = delete;
    CircletManager& operator=(const CircletManager&) = delete;

    void DoOnApplicationPause(bool paused);

private:
    std::shared_ptr<CircletManager*> m_self;
};

} // namespace ZVCore
