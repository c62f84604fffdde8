#pragma once

// The checks a console message passes before it is sent or scheduled; each gives the first
// failing check's text, or none when the message is valid.

#include "core/model/Timestamp.h"

#include <optional>
#include <string>
#include <vector>

namespace pelimo::ComposerValidation {

// Body not blank; for a question ("ask"): at least two non-empty, distinct choices (trimmed of
// spaces and tabs) unless `allowNoChoices` and none are given; a deadline strictly after `now`.
std::optional<std::string> validateContent(const std::string& kind, const std::string& body,
                                           const std::optional<std::vector<std::string>>& choices,
                                           std::optional<Timestamp> deadline, bool allowNoChoices, Timestamp now);

// A scheduled time within [now + 60 s, now + 30 days], and a question's deadline after it.
std::optional<std::string> validateSchedule(std::optional<Timestamp> scheduledAt, const std::string& kind,
                                            std::optional<Timestamp> deadline, Timestamp now);

} // namespace pelimo::ComposerValidation
