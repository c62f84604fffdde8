/*
 * Builds the fixed text lines the launch hooks print for end-to-end tests, and the text forms of
 * the values inside them. literal, optionalLiteral and flag render single values. caseDescription
 * joins already-rendered labelled values into name(label: value, ...). The describe overloads map
 * add-code results, API errors, caught exceptions and joiner phases onto those forms, and the
 * *Line functions put fixed keywords in front of them. Every function only builds a string and
 * keeps no state.
 */
#include "core/hooks/LaunchHookText.h"

namespace pelimo::LaunchHookText {

std::string literal(std::string_view text)
{
    // Escapes only the quote, backslash, newline, carriage return and tab; every other byte, other
    // control characters included, is copied as is. Example: say "hi" followed by a newline
    // becomes "say \"hi\"\n", quotes included.
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    out += '"';
    return out;
}

std::string optionalLiteral(const std::optional<std::string>& text)
{
    // An absent value is the bare word nil, never quoted, so it stays apart from a present empty
    // string, which gives Optional("").
    return text ? "Optional(" + literal(*text) + ")" : "nil";
}

std::string flag(bool value)
{
    return value ? "true" : "false";
}

std::string caseDescription(std::string_view name, const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string out(name);
    // A case with no fields is its name alone, with no empty parentheses: done, not done().
    if (fields.empty())
        return out;
    out += '(';
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Fields keep the given order, joined by a comma and a space: name x with fields {a, 1}
        // and {b, 2} gives x(a: 1, b: 2).
        if (i > 0)
            out += ", ";
        out += fields[i].first + ": " + fields[i].second;
    }
    out += ')';
    return out;
}

std::string describe(const AddCodeResult& result)
{
    switch (result.kind) {
    case AddCodeResult::Kind::done:
        return caseDescription("done");
    case AddCodeResult::Kind::needsExternalID:
        return caseDescription("needsExternalID", {{"code", literal(result.code)},
                                                   {"prompt", optionalLiteral(result.prompt)},
                                                   {"required", flag(result.required)},
                                                   {"subscriptionID", optionalLiteral(result.subscriptionID)}});
    case AddCodeResult::Kind::duplicateConfirm:
        // An absent subscription id shows here as an empty quoted string, not nil, unlike in
        // needsExternalID.
        return caseDescription("duplicateConfirm", {{"subscriptionID", literal(result.subscriptionID.value_or(""))},
                                                    {"externalID", literal(result.externalID)}});
    }
    // Reached only for a kind value outside the listed cases, which then reads as done.
    return caseDescription("done");
}

std::string describe(const APIError& error)
{
    return caseDescription("APIError", {{"status", std::to_string(error.status())},
                                        {"code", literal(error.code())},
                                        {"message", literal(error.message())},
                                        {"prompt", optionalLiteral(error.prompt())},
                                        {"mode", optionalLiteral(error.mode())}});
}

std::string describe(const std::exception_ptr& error)
{
    try {
        // A null pointer throws nothing and falls through to "unknown error", as does a thrown
        // value that is not a std::exception.
        if (error)
            std::rethrow_exception(error);
    } catch (const APIError& api) {
        return describe(api);
    } catch (const std::exception& other) {
        // Caught after APIError so an API error keeps its labelled form; any other standard
        // exception becomes its what() text, quoted.
        return literal(other.what());
    } catch (...) {
    }
    return literal("unknown error");
}

std::string subscriptionLine(std::string_view channelName, bool externalBound)
{
    return "SUB app=" + std::string(channelName) + " externalBound=" + flag(externalBound);
}

std::string backupApplyLine(std::string_view section, const BackupApply::Counts& counts)
{
    return "BACKUP-APPLY " + std::string(section) + " added=" + std::to_string(counts.added) +
           " updated=" + std::to_string(counts.updated) + " skipped=" + std::to_string(counts.skipped);
}

std::string backupStateLine(std::size_t ddays, std::size_t todos)
{
    return "BACKUP-STATE ddays=" + std::to_string(ddays) + " todos=" + std::to_string(todos);
}

std::string describe(const JoinerPhase& phase)
{
    switch (phase.kind) {
    case JoinerPhase::Kind::entering: return "entering";
    case JoinerPhase::Kind::submitting: return "submitting";
    case JoinerPhase::Kind::waiting: return "waiting";
    case JoinerPhase::Kind::approved: return "approved";
    case JoinerPhase::Kind::rejected: return "rejected";
    case JoinerPhase::Kind::failed: return "failed(" + literal(phase.message) + ")";
    }
    return "entering";
}

std::string joinerLine(const JoinerPhase& phase)
{
    return "PELE2E PAIR-JOINER phase=" + describe(phase);
}

std::string issuerWaitingLine(std::string_view code)
{
    return "PELE2E PAIR-ISSUER phase=waiting code=" + std::string(code);
}

std::string pairedDeviceLine(std::string_view platform, std::string_view name, bool isSelf)
{
    return "PELE2E PAIR-DEVICE " + std::string(platform) + " name=" + std::string(name) + " self=" + flag(isSelf);
}

} // namespace pelimo::LaunchHookText
