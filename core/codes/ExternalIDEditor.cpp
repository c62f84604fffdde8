/*
 * Keeps the step, target and generation of identifier attempts. Each request object carries the
 * generation it was made in, so complete() can drop answers that a later submit, confirm or cancel
 * has overtaken. The binder calls in run() touch no editor state.
 */
#include "core/codes/ExternalIDEditor.h"

namespace pelimo {

ExternalIDEditor::Attempt ExternalIDEditor::begin(std::string externalID, bool confirmDuplicate)
{
    // Bumping the generation here is what makes any earlier Attempt stale. target_ must already be
    // set, since it is dereferenced below.
    ++generation_;
    step_ = ExternalIDStep::working();
    return Attempt{generation_, *target_, std::move(externalID), confirmDuplicate};
}

ExternalIDEditor::Attempt ExternalIDEditor::submit(BindTarget target, std::string externalID, bool confirmDuplicate)
{
    target_ = std::move(target);
    return begin(std::move(externalID), confirmDuplicate);
}

std::optional<ExternalIDEditor::Attempt> ExternalIDEditor::confirmDuplicate()
{
    if (step_.kind != ExternalIDStep::Kind::confirmDuplicate || !target_)
        return std::nullopt;
    return begin(step_.externalID, true);
}

std::optional<ExternalIDEditor::Release> ExternalIDEditor::requestRelease()
{
    if (step_.kind != ExternalIDStep::Kind::blockedRequired || !target_ || !target_->subscribeCode
        || target_->subscribeCode->empty())
        return std::nullopt;
    // Uses the current generation without bumping it, so a later submit or cancel makes this
    // release's answer stale.
    return Release{generation_, *target_->subscribeCode, step_.externalID};
}

void ExternalIDEditor::cancel()
{
    ++generation_;
    step_ = ExternalIDStep::idle();
    target_.reset();
}

bool ExternalIDEditor::complete(const Attempt& attempt, const SubmitIDOutcome& outcome)
{
    // Stale answers are dropped before the step is touched. For example: submit (generation 3),
    // then cancel (generation 4); the generation-3 answer then returns false.
    if (attempt.generation != generation_)
        return false;
    switch (outcome.kind) {
    case SubmitIDOutcome::Kind::done:
        step_ = ExternalIDStep::done();
        break;
    case SubmitIDOutcome::Kind::duplicate:
        step_ = outcome.required ? ExternalIDStep::blockedRequired(attempt.externalID, false)
                                 : ExternalIDStep::confirmDuplicate(attempt.externalID);
        break;
    case SubmitIDOutcome::Kind::failed:
        step_ = ExternalIDStep::error(outcome.message);
        break;
    }
    return true;
}

bool ExternalIDEditor::complete(const Release& release, bool accepted)
{
    // Also requires the step to be still blocked on the same identifier, so releaseSent is set
    // only on the step the request was made for.
    if (release.generation != generation_ || step_.kind != ExternalIDStep::Kind::blockedRequired
        || step_.externalID != release.externalID)
        return false;
    if (accepted)
        step_.releaseSent = true;
    return true;
}

SubmitIDOutcome ExternalIDEditor::run(ExternalIDBinding& binder, const Attempt& attempt)
{
    return binder.submitExternalID(attempt.target, attempt.externalID, attempt.confirmDuplicate);
}

bool ExternalIDEditor::run(ExternalIDBinding& binder, const Release& release)
{
    return binder.requestRelease(release.subscribeCode, release.externalID);
}

} // namespace pelimo
