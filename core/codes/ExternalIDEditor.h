#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelimo {

// What an identifier attempt binds: the subscription whose identifier is set, and the channel's
// subscription code, needed only to ask the operator to release an identifier.
struct BindTarget {
    std::string subscriptionID;
    std::optional<std::string> subscribeCode;

    friend bool operator==(const BindTarget&, const BindTarget&) = default;
};

// Where the current identifier attempt stands; the screens show it.
struct ExternalIDStep {
    enum class Kind { idle, working, done, error, confirmDuplicate, blockedRequired };

    Kind kind = Kind::idle;
    std::optional<std::string> message; // error: shown verbatim
    std::string externalID;             // confirmDuplicate, blockedRequired
    bool releaseSent = false;           // blockedRequired: the service accepted a release request

    static ExternalIDStep idle() { return {}; }
    static ExternalIDStep working() { return {Kind::working, std::nullopt, {}, false}; }
    static ExternalIDStep done() { return {Kind::done, std::nullopt, {}, false}; }
    static ExternalIDStep error(std::optional<std::string> message) { return {Kind::error, std::move(message), {}, false}; }
    static ExternalIDStep confirmDuplicate(std::string id) { return {Kind::confirmDuplicate, std::nullopt, std::move(id), false}; }
    static ExternalIDStep blockedRequired(std::string id, bool releaseSent)
    {
        return {Kind::blockedRequired, std::nullopt, std::move(id), releaseSent};
    }

    friend bool operator==(const ExternalIDStep&, const ExternalIDStep&) = default;
};

// The service's answer to one identifier submission.
struct SubmitIDOutcome {
    enum class Kind { duplicate, failed, done };

    Kind kind = Kind::done;
    bool required = false;              // duplicate: the channel requires unique identifiers
    std::optional<std::string> message; // failed

    static SubmitIDOutcome duplicate(bool required) { return {Kind::duplicate, required, std::nullopt}; }
    static SubmitIDOutcome failed(std::optional<std::string> message) { return {Kind::failed, false, std::move(message)}; }
    static SubmitIDOutcome done() { return {Kind::done, false, std::nullopt}; }

    friend bool operator==(const SubmitIDOutcome&, const SubmitIDOutcome&) = default;
};

// The service side of the editor. Blocking calls, safe from any thread; neither throws.
class ExternalIDBinding {
public:
    virtual ~ExternalIDBinding() = default;
    virtual SubmitIDOutcome submitExternalID(const BindTarget& target, const std::string& externalID,
                                             bool confirmDuplicate) = 0;
    // True when the service accepted the request to release the identifier.
    virtual bool requestRelease(const std::string& subscribeCode, const std::string& externalID) = 0;
};

// The state machine behind every screen that sets an external identifier (the add-code dialog's
// identifier panel, the settings window's identifier sheet). The application keeps one.
//
// Each operation is split where the request goes out: submit(), confirmDuplicate() and
// requestRelease() change the step and hand back the request to send (ExternalIDEditor::run sends
// it through a binder, on any thread); complete() takes the answer. Every submission and cancel()
// starts a new generation, and the answer of an older one is dropped, so a dismissed attempt's
// late answer cannot bring back what the user closed, and of two submissions the newer decides.
//
// Not thread-safe: one thread (the GUI thread) owns the editor.
class ExternalIDEditor {
public:
    struct Attempt {
        std::uint64_t generation = 0;
        BindTarget target;
        std::string externalID;
        bool confirmDuplicate = false;
    };
    struct Release {
        std::uint64_t generation = 0;
        std::string subscribeCode;
        std::string externalID;
    };

    const ExternalIDStep& step() const { return step_; }
    const std::optional<BindTarget>& target() const { return target_; }

    // Sets the target and the step "working". The identifier goes out unchanged (screens trim and
    // check it). confirmDuplicate is for a caller whose user has already confirmed a duplicate.
    Attempt submit(BindTarget target, std::string externalID, bool confirmDuplicate = false);
    // Resends the duplicate identifier with the confirmation; nothing unless the step is
    // confirmDuplicate and there is a target.
    std::optional<Attempt> confirmDuplicate();
    // Asks to release the identifier of a blockedRequired step; nothing without a non-empty
    // subscription code in the target. The step stays as it is meanwhile.
    std::optional<Release> requestRelease();
    // Back to idle without a target; what is in flight is dropped when it answers.
    void cancel();

    // The answer of an attempt; false (and nothing changes) when a newer one or cancel() came since.
    bool complete(const Attempt& attempt, const SubmitIDOutcome& outcome);
    // The answer of a release request; an accepted one marks the step releaseSent.
    bool complete(const Release& release, bool accepted);

    static SubmitIDOutcome run(ExternalIDBinding& binder, const Attempt& attempt);
    static bool run(ExternalIDBinding& binder, const Release& release);

private:
    Attempt begin(std::string externalID, bool confirmDuplicate);

    ExternalIDStep step_;
    std::optional<BindTarget> target_;
    std::uint64_t generation_ = 0;
};

} // namespace pelimo
