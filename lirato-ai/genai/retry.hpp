#pragma once
// The retry rule of generateContent: only 503 is tried again, after a full-jitter backoff
// (caps 1 s, x1.3, at most 10 s), within 600 s counted from the first attempt.

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>

namespace genai::retry {

using Seconds = std::chrono::duration<double>;

inline constexpr Seconds budget{600.0};
inline constexpr double first_cap = 1.0;
inline constexpr double multiplier = 1.3;
inline constexpr double largest_cap = 10.0;

// The cap of the backoff after `cap`: min(cap * 1.3, 10).
double next_cap(double cap);

// True for the one failure worth another attempt: the service says it is unavailable (503).
bool is_retryable(long status);

// Time, waiting and chance, injectable so that tests run the whole budget at once.
struct Env {
    std::function<Seconds()> now;          // a steady clock
    std::function<void(Seconds)> sleep;    // waits; may throw ltsb::KeyboardInterrupt
    std::function<double(double)> uniform; // a number drawn evenly from [0, upper]
};

// The steady clock, an interruptible sleep and a seeded random engine.
Env system_env();

// Waits `duration`, waking at once on Ctrl+C to throw ltsb::KeyboardInterrupt.
void interruptible_sleep(Seconds duration);

// One attempt, given the time it may take (what remains of the budget, at least 1 ms).
using Attempt = std::function<nlohmann::json(std::chrono::milliseconds)>;

// Runs `attempt` until it returns; a retryable ServiceError leads to a sleep and a new attempt,
// unless the sleep would end past the budget: then RetryError "Timeout of 600.0s exceeded,
// last exception: <what>". Every other error passes unchanged.
nlohmann::json with_retry(const Attempt& attempt, const Env& env);

} // namespace genai::retry
