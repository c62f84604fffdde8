#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace pelimo {

// Runs a delivery of an observed value. The app hands in one that posts to the GUI thread; tests
// may run the delivery at once. Deliveries are handed over in commit order.
using Dispatcher = std::function<void(std::function<void()>)>;

// A dispatcher that runs each delivery at once on the thread that committed the change.
Dispatcher inlineDispatcher();

namespace detail {
struct ObservationState {
    std::atomic<bool> active{true};
};
} // namespace detail

// A running change observation of the database. Destroying the handle (or cancel()) stops it:
// no value is delivered after cancel() returns on the thread that runs the deliveries.
class Observation {
public:
    Observation() = default;
    explicit Observation(std::shared_ptr<detail::ObservationState> state)
        : m_state(std::move(state))
    {
    }
    Observation(Observation&&) noexcept = default;
    Observation& operator=(Observation&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation() { cancel(); }

    void cancel()
    {
        if (m_state)
            m_state->active = false;
        m_state.reset();
    }

    // False once cancelled or after its fetch failed and the error was delivered.
    bool isActive() const { return m_state && m_state->active; }

private:
    std::shared_ptr<detail::ObservationState> m_state;
};

} // namespace pelimo
