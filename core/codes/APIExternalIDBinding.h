#pragma once

#include "core/codes/ExternalIDEditor.h"

#include <memory>

namespace pelimo {

class APIClient;

// The editor's binder over the service: PUT /v1/subscriptions/{id}/external to bind, POST
// /v1/external-release-requests to ask for a release. A duplicate answer is "required" exactly
// when its mode is "required"; any other service refusal fails with the service's message, and a
// request that got no answer with a Korean description of why.
class APIExternalIDBinding final : public ExternalIDBinding {
public:
    explicit APIExternalIDBinding(std::shared_ptr<APIClient> api);

    SubmitIDOutcome submitExternalID(const BindTarget& target, const std::string& externalID,
                                     bool confirmDuplicate) override;
    bool requestRelease(const std::string& subscribeCode, const std::string& externalID) override;

private:
    std::shared_ptr<APIClient> api_;
};

} // namespace pelimo
