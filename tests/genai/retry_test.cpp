#include "genai/errors.hpp"
#include "genai/retry.hpp"
#include "ltsb/host/interrupt.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using genai::retry::Seconds;
using std::chrono::milliseconds;

// A clock that moves only when the code under test sleeps or an attempt "takes" time.
struct FakeTime {
    double now = 5000.0;
    std::vector<double> caps;   // the upper bound of each draw
    std::vector<double> sleeps; // what was slept
    double draw_fraction = 1.0; // each draw is this share of its cap

    genai::retry::Env env() {
        return {[this] { return Seconds(now); },
                [this](Seconds s) {
                    sleeps.push_back(s.count());
                    now += s.count();
                },
                [this](double cap) {
                    caps.push_back(cap);
                    return cap * draw_fraction;
                }};
    }
};

genai::ServiceError overloaded() {
    return genai::ServiceError(503,
                               "503 UNAVAILABLE: The model is overloaded. Please try again later.");
}

TEST(Retry, CapsGrowBy1_3UpTo10AndTheBudgetEndsTheRetries) {
    FakeTime time;
    const double start = time.now;
    std::vector<milliseconds> timeouts;
    std::vector<double> starts;
    const auto attempt = [&](milliseconds timeout) -> nlohmann::json {
        timeouts.push_back(timeout);
        starts.push_back(time.now);
        time.now += 2.0; // each attempt takes 2 s before the service says it is overloaded
        throw overloaded();
    };
    try {
        genai::retry::with_retry(attempt, time.env());
        FAIL() << "no error";
    } catch (const genai::RetryError& e) {
        EXPECT_STREQ(e.what(), "Timeout of 600.0s exceeded, last exception: 503 UNAVAILABLE: "
                               "The model is overloaded. Please try again later.");
    }
    const std::vector<double> first_caps = {1.0,      1.3,       1.69,       2.197, 2.8561, 3.71293,
                                            4.826809, 6.2748517, 8.15730721, 10.0,  10.0,   10.0};
    ASSERT_GT(time.caps.size(), first_caps.size());
    for (std::size_t i = 0; i < first_caps.size(); ++i)
        EXPECT_NEAR(time.caps[i], first_caps[i], 1e-9) << i;
    // Every attempt may take what remains of the 600 s counted from the first one.
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const double left = 600.0 - (starts[i] - start);
        EXPECT_NEAR(static_cast<double>(timeouts[i].count()), left * 1000.0, 1.0) << i;
    }
    // It stops at the first sleep that would end past the budget, and not before.
    ASSERT_EQ(time.caps.size(), starts.size());
    EXPECT_LE(time.now - start, 600.0);
    EXPECT_GT(time.now - start + time.caps.back(), 600.0);
}

TEST(Retry, AnAttemptAtTheVeryEndStillGetsATimeLimit) {
    FakeTime time;
    time.draw_fraction = 0.0; // no sleeps at all: only the attempts use the budget
    std::vector<milliseconds> timeouts;
    const auto attempt = [&](milliseconds timeout) -> nlohmann::json {
        timeouts.push_back(timeout);
        time.now += 6.0;
        throw overloaded();
    };
    EXPECT_THROW(genai::retry::with_retry(attempt, time.env()), genai::RetryError);
    ASSERT_EQ(timeouts.size(), 101u);            // attempts start at 0, 6, ..., 600 s
    EXPECT_EQ(timeouts.back(), milliseconds(1)); // never 0, which would mean no limit at all
}

TEST(Retry, OnlyUnavailableIsTriedAgain) {
    struct Case {
        long status;
        bool retried;
    };
    const Case cases[] = {{400, false}, {403, false}, {404, false}, {429, false},
                          {500, false}, {503, true},  {504, false}, {200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        FakeTime time;
        int calls = 0;
        const auto attempt = [&](milliseconds) -> nlohmann::json {
            if (++calls == 1) throw genai::ServiceError(c.status, "failed");
            return {{"ok", true}};
        };
        if (c.retried) {
            EXPECT_EQ(genai::retry::with_retry(attempt, time.env()),
                      (nlohmann::json{{"ok", true}}));
            EXPECT_EQ(calls, 2);
            EXPECT_EQ(time.sleeps.size(), 1u);
        } else {
            EXPECT_THROW(genai::retry::with_retry(attempt, time.env()), genai::ServiceError);
            EXPECT_EQ(calls, 1);
        }
    }
}

TEST(Retry, OtherErrorsPassUnchanged) {
    FakeTime time;
    const auto attempt = [](milliseconds) -> nlohmann::json {
        throw std::runtime_error("http: Couldn't connect to server");
    };
    EXPECT_THROW(genai::retry::with_retry(attempt, time.env()), std::runtime_error);
    EXPECT_TRUE(time.sleeps.empty());
}

TEST(InterruptibleSleep, CtrlCEndsTheWaitWithTheInterrupt) {
    ltsb::interrupt::install();
    ltsb::interrupt::reset();
    std::thread presser([] {
        std::this_thread::sleep_for(milliseconds(50));
        ::kill(::getpid(), SIGINT);
    });
    EXPECT_THROW(genai::retry::interruptible_sleep(Seconds(60.0)), ltsb::KeyboardInterrupt);
    presser.join();
    ltsb::interrupt::reset();
}

} // namespace
