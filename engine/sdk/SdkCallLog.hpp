// The call log every simulator keeps: operation names with their arguments as text, in call order, so
// tests can read what the game asked of an SDK. Thread-safe. Needs eng_core (Time).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace eng::sdk {

struct SdkCall {
    std::string operation{};
    std::vector<std::string> arguments{};
    std::uint64_t frame = 0; // Time::FrameCount() at the call

    // Frames do not take part: tests compare what was called.
    friend bool operator==(const SdkCall& a, const SdkCall& b) {
        return a.operation == b.operation && a.arguments == b.arguments;
    }
};

class SdkCallLog {
public:
    void Add(std::string operation, std::vector<std::string> arguments = {});
    [[nodiscard]] std::vector<SdkCall> Entries() const;
    // The calls of one operation, oldest first.
    [[nodiscard]] std::vector<SdkCall> Of(const std::string& operation) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<SdkCall> m_calls;
};

} // namespace eng::sdk
