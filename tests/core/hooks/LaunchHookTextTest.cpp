#include "core/hooks/LaunchHookText.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using namespace LaunchHookText;

TEST(LaunchHookText, ValuesInTheirFixedForms)
{
    struct Case {
        std::string made;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {literal("CLASS32"), "\"CLASS32\""},
        {literal("줄\n바꿈 \"따옴\" \\"), "\"줄\\n바꿈 \\\"따옴\\\" \\\\\""},
        {optionalLiteral(std::nullopt), "nil"},
        {optionalLiteral(std::string("sub_3")), "Optional(\"sub_3\")"},
        {caseDescription("done"), "done"},
        {caseDescription("needsExternalID", {{"code", literal("CLASS32")},
                                             {"prompt", optionalLiteral(std::string("학번"))},
                                             {"required", flag(false)},
                                             {"subscriptionID", optionalLiteral(std::string("sub_3"))}}),
         "needsExternalID(code: \"CLASS32\", prompt: Optional(\"학번\"), required: false, subscriptionID: "
         "Optional(\"sub_3\"))"},
        {describe(AddCodeResult::done()), "done"},
        {describe(AddCodeResult::needsExternalID("CLASS32", std::nullopt, false, std::string("sub_3"))),
         "needsExternalID(code: \"CLASS32\", prompt: nil, required: false, subscriptionID: Optional(\"sub_3\"))"},
        {describe(AddCodeResult::duplicateConfirm("sub_3", "me@example.com")),
         "duplicateConfirm(subscriptionID: \"sub_3\", externalID: \"me@example.com\")"},
        {describe(APIError(404, "invalid_code", "유효하지 않은 코드입니다.")),
         "APIError(status: 404, code: \"invalid_code\", message: \"유효하지 않은 코드입니다.\", prompt: nil, mode: nil)"},
        {describe(APIError(409, "external_id_duplicate", "중복", std::nullopt, std::string("required"))),
         "APIError(status: 409, code: \"external_id_duplicate\", message: \"중복\", prompt: nil, mode: Optional(\"required\"))"},
        {describe(std::make_exception_ptr(std::runtime_error("연결 실패"))), "\"연결 실패\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.made, c.expected);
}

TEST(LaunchHookText, Lines)
{
    EXPECT_EQ(subscriptionLine("3학년 2반", true), "SUB app=3학년 2반 externalBound=true");
    EXPECT_EQ(backupApplyLine("todos", {2, 1, 3, 4}), "BACKUP-APPLY todos added=2 updated=1 skipped=3");
    EXPECT_EQ(backupStateLine(0, 5), "BACKUP-STATE ddays=0 todos=5");
    EXPECT_EQ(joinerLine(JoinerPhase{JoinerPhase::Kind::waiting, ""}), "PELE2E PAIR-JOINER phase=waiting");
    EXPECT_EQ(joinerLine(JoinerPhase::failed("코드가 만료되었습니다.")),
              "PELE2E PAIR-JOINER phase=failed(\"코드가 만료되었습니다.\")");
    EXPECT_EQ(issuerWaitingLine("ABC234"), "PELE2E PAIR-ISSUER phase=waiting code=ABC234");
    EXPECT_EQ(pairedDeviceLine("macos", "교무실 PC", true), "PELE2E PAIR-DEVICE macos name=교무실 PC self=true");
}

} // namespace
} // namespace pelimo
