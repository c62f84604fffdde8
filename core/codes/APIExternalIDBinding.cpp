/*
 * Adapts APIClient's bind and release calls to the editor's non-throwing ExternalIDBinding
 * interface, turning every exception into an outcome or a false. The shared client is held for the
 * binder's whole lifetime.
 */
#include "core/codes/APIExternalIDBinding.h"

#include "core/api/APIClient.h"
#include "core/codes/FailureText.h"

namespace pelimo {

APIExternalIDBinding::APIExternalIDBinding(std::shared_ptr<APIClient> api)
    : api_(std::move(api))
{
}

SubmitIDOutcome APIExternalIDBinding::submitExternalID(const BindTarget& target, const std::string& externalID,
                                                       bool confirmDuplicate)
{
    try {
        api_->bindExternalID(target.subscriptionID, externalID, confirmDuplicate);
        return SubmitIDOutcome::done();
    } catch (const APIError& e) {
        // Only this code counts as a duplicate. Its mode decides whether the editor offers to
        // confirm it or blocks the identifier and offers a release request.
        if (e.code() == "external_id_duplicate")
            return SubmitIDOutcome::duplicate(e.mode() == "required");
        return SubmitIDOutcome::failed(e.message());
    } catch (...) {
        return SubmitIDOutcome::failed(FailureText::describe(std::current_exception()));
    }
}

bool APIExternalIDBinding::requestRelease(const std::string& subscribeCode, const std::string& externalID)
{
    try {
        api_->requestExternalIDRelease(subscribeCode, externalID);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace pelimo
