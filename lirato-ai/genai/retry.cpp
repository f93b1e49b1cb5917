/*
 * Runs generateContent attempts under one deadline fixed before the first try, with each attempt
 * given what remains of it. On a 503 the pause is drawn evenly from [0, cap], and the cap grows 1,
 * 1.3, 1.69 and so on up to 10 s. If the pause would end past the deadline, RetryError is thrown
 * instead of sleeping. Time, sleeping and randomness all come through Env.
 */
#include "genai/retry.hpp"

#include "genai/errors.hpp"
#include "ltsb/host/interrupt.hpp"
#include "ltsb/host/wait.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <random>

namespace genai::retry {
namespace {

std::chrono::milliseconds attempt_timeout(Seconds left) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left);
    // Once the deadline has passed, the attempt still gets 1 ms rather than zero or a negative
    // time.
    return std::max(ms, std::chrono::milliseconds(1));
}

std::string exceeded_message(const std::exception& last) {
    char seconds[32];
    // With the 600 s budget this prints "600.0".
    std::snprintf(seconds, sizeof seconds, "%.1f", budget.count());
    return std::string("Timeout of ") + seconds + "s exceeded, last exception: " + last.what();
}

int poll_milliseconds(std::chrono::steady_clock::duration left) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    // Clamped so a long wait cannot overflow int and a negative remainder waits zero.
    return static_cast<int>(std::clamp<long long>(ms, 0, std::numeric_limits<int>::max()));
}

} // namespace

double next_cap(double cap) {
    return std::min(cap * multiplier, largest_cap);
}

bool is_retryable(long status) {
    return status == 503;
}

void interruptible_sleep(Seconds duration) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(duration);
    // The check runs before the loop, so it happens even for a zero or negative duration, when the
    // loop does not wait at all.
    ltsb::interrupt::check();
    // The host's wait on no descriptor at all: only the time limit or Ctrl+C ends it.
    for (auto left = until - Clock::now(); left > Clock::duration::zero();
         left = until - Clock::now())
        ltsb::host::wait_readable(-1, poll_milliseconds(left));
}

Env system_env() {
    // The engine is seeded only when a retry needs it: seeding costs more than a whole request
    // to a nearby server.
    auto engine = std::make_shared<std::optional<std::mt19937_64>>();
    return Env{
        [] { return Seconds(std::chrono::steady_clock::now().time_since_epoch()); },
        interruptible_sleep,
        [engine](double upper) {
            // The engine lives behind a shared_ptr, so every copy of the Env draws from the same
            // engine, seeded on first use.
            if (!engine->has_value()) engine->emplace(std::random_device{}());
            return std::uniform_real_distribution<double>(0.0, upper)(**engine);
        },
    };
}

nlohmann::json with_retry(const Attempt& attempt, const Env& env) {
    const Seconds deadline = env.now() + budget;
    double cap = first_cap;
    for (;;) {
        try {
            return attempt(attempt_timeout(deadline - env.now()));
        } catch (const ServiceError& error) {
            if (!is_retryable(error.status())) throw;
            const Seconds pause{env.uniform(cap)};
            cap = next_cap(cap);
            if (env.now() + pause > deadline) throw RetryError(exceeded_message(error));
            env.sleep(pause);
        }
    }
}

} // namespace genai::retry
