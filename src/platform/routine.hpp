#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace sc {

// What a suspended routine waits for.
enum class WaitKind { Frame, GameSeconds, RealSeconds, Routine, Until, Child };

class Routine;

// Identifies a started routine; stays valid (and reads "not running") after it ends.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// Awaitables for routines. Game seconds stretch with the time scale and stand still at 0;
// real seconds do not.
struct NextFrame {};
struct WaitSeconds {
    float seconds;
};
struct WaitRealSeconds {
    float seconds;
};
struct WaitUntil {
    std::function<bool()> condition;  // checked once a frame, after the frame ticks
};
// Beware the same compiler fault with any awaited temporary that owns resources: keep
// captures and strings in named variables of the routine, not in the co_await expression.

// A timed routine: a C++20 coroutine owned by a behaviour and resumed by the engine at
// frame boundaries. Write `Routine Foo() { co_await WaitSeconds{2}; ... }` and start it
// with Behaviour::startRoutine(Foo()).
class [[nodiscard]] Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::Frame;
        double seconds = 0;
        uint64_t waitFor = 0;
        std::function<bool()> until;
        std::coroutine_handle<promise_type> child;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Suspend {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Suspend await_transform(NextFrame) {
            wait = WaitKind::Frame;
            return {};
        }
        Suspend await_transform(WaitSeconds w) {
            wait = WaitKind::GameSeconds;
            seconds = w.seconds;
            return {};
        }
        Suspend await_transform(WaitRealSeconds w) {
            wait = WaitKind::RealSeconds;
            seconds = w.seconds;
            return {};
        }
        // Only a named condition can be awaited: `WaitUntil done{...}; co_await done;`.
        // GCC 12 destroys the captures of a temporary co_await operand twice when the
        // routine is destroyed while it waits (a scene load, say), so a temporary is refused
        // at compile time.
        Suspend await_transform(WaitUntil& w) {
            wait = WaitKind::Until;
            until = w.condition;
            return {};
        }
        Suspend await_transform(WaitUntil&&) = delete;
        Suspend await_transform(RoutineHandle h) {
            wait = WaitKind::Routine;
            waitFor = h.id;
            return {};
        }
        // Awaiting a routine runs it as a child of this one and resumes when it ends.
        Suspend await_transform(Routine&& r);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

inline Routine::promise_type::Suspend Routine::promise_type::await_transform(Routine&& r) {
    wait = WaitKind::Child;
    child = r.release();
    return {};
}

}  // namespace sc
