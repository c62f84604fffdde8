#pragma once

// The lines the test-automation launch hooks print, and the text forms of the values in them.
// An end-to-end test reads these lines, so each form is fixed here once:
// - a text value is quoted, with \", \\, \n, \r and \t escaped: "CLASS32";
// - an absent optional is nil, a present one Optional(<value>);
// - a case without values is its name (done); one with values is its name and its labelled values
//   in parentheses: needsExternalID(code: "CLASS32", prompt: nil, required: false, subscriptionID: Optional("sub_3"));
// - a flag is true or false, a number decimal.

#include "core/api/APIError.h"
#include "core/backup/BackupApply.h"
#include "core/codes/AddCodeFlow.h"
#include "core/pairing/DevicePairingFlow.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelimo::LaunchHookText {

std::string literal(std::string_view text);
std::string optionalLiteral(const std::optional<std::string>& text);
std::string flag(bool value);

// name(label: value, ...), or the name alone without fields; values already in their text form.
std::string caseDescription(std::string_view name, const std::vector<std::pair<std::string, std::string>>& fields = {});

// done; needsExternalID(code: …, prompt: …, required: …, subscriptionID: …);
// duplicateConfirm(subscriptionID: …, externalID: …)
std::string describe(const AddCodeResult& result);

// APIError(status: 404, code: "invalid_code", message: "…", prompt: nil, mode: nil)
std::string describe(const APIError& error);
// An API error as above; any other error by its own text, quoted.
std::string describe(const std::exception_ptr& error);

// "SUB app=<name> externalBound=<flag>"
std::string subscriptionLine(std::string_view channelName, bool externalBound);
// "BACKUP-APPLY <section> added=<n> updated=<n> skipped=<n>"
std::string backupApplyLine(std::string_view section, const BackupApply::Counts& counts);
// "BACKUP-STATE ddays=<n> todos=<n>"
std::string backupStateLine(std::size_t ddays, std::size_t todos);
// entering, submitting, waiting, approved, rejected, or failed("<message>")
std::string describe(const JoinerPhase& phase);
// "PELE2E PAIR-JOINER phase=<phase>"
std::string joinerLine(const JoinerPhase& phase);
// "PELE2E PAIR-ISSUER phase=waiting code=<code>": the code another device can submit.
std::string issuerWaitingLine(std::string_view code);
// "PELE2E PAIR-DEVICE <platform> name=<name> self=<flag>"
std::string pairedDeviceLine(std::string_view platform, std::string_view name, bool isSelf);

} // namespace pelimo::LaunchHookText
