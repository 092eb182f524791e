// Clocks the engine reads real time from: the machine's monotonic clock, or a virtual clock that the
// host (tests, headless runs) advances frame by frame.
#pragma once

namespace eng {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds from an arbitrary origin.
    [[nodiscard]] virtual double Now() const = 0;
    // Called at the start of each RunFrame(dt).
    virtual void OnFrame(double /*dt*/) {}
};

class RealClock final : public Clock {
public:
    [[nodiscard]] double Now() const override;
};

class VirtualClock final : public Clock {
public:
    [[nodiscard]] double Now() const override { return m_now; }
    void OnFrame(double dt) override { Advance(dt); }
    // Moves time forward without a frame (a stall); negative values are ignored.
    void Advance(double seconds) noexcept {
        if (seconds > 0.0) m_now += seconds;
    }

private:
    double m_now = 0.0;
};

} // namespace eng
