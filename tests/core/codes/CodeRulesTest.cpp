#include "core/codes/CodeRules.h"

#include <gtest/gtest.h>

#include <string>

namespace pelimo {
namespace {

TEST(AddCodeRouteClassify, Cases)
{
    struct Case {
        const char* typed;
        std::optional<AddCodeRoute> route;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {" \t\n\r\u3000", std::nullopt},
        {" ab12cd ", AddCodeRoute::pairing("AB12CD")},
        {"ab-12!", AddCodeRoute::pairing("AB-12!")},
        {"abc12", AddCodeRoute::subscribe("abc12")},
        {"abc1234", AddCodeRoute::subscribe("abc1234")},
        {"\nclass32\n", AddCodeRoute::subscribe("class32")},           // line breaks trimmed too
        {"straße", AddCodeRoute::pairing("STRASSE")},                  // six characters, seven letters
        {"가나다라마바", AddCodeRoute::pairing("가나다라마바")},       // no upper case
        {"e\u0301abcde", AddCodeRoute::pairing("E\u0301ABCDE")},       // a combining accent counts once
        {"👍🏽abcde", AddCodeRoute::pairing("👍🏽ABCDE")},               // an emoji with its skin tone counts once
        {"CODE1000", AddCodeRoute::subscribe("CODE1000")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddCodeRoute::classify(c.typed), c.route) << c.typed;
}

TEST(SubscribeCode, KeepLettersAndDigits)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ab-12 cd", "AB12CD"},
        {"가나다", ""},
        {"１２３", ""},        // full-width digits
        {"ß", "SS"},           // upper-cased before filtering
        {"é1", "1"},           // a non-ASCII letter goes
        {"e\u0301x", "X"},     // so does a letter with a combining accent (one character)
        {"a😀b", "AB"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SubscribeCode::keepLettersAndDigits(text), expected) << text;
}

TEST(SubscribeCode, Normalize)
{
    const std::pair<const char*, const char*> cases[] = {
        {"  ab-12-cd ", "AB12CD"},
        {" ab-12c ", "AB12C"},
        {"abcd-1234", "abcd-1234"},
        {" abc-d12-e ", "abc-d12-e"},        // cleaned "ABCD12E" has seven characters
        {"abc-defg1", "abc-defg1"},          // a long code stays as typed, hyphen and lower case too
        {"class32", "class32"},
        {"가나다라", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(SubscribeCode::normalize(typed), expected) << typed;
}

// What the add-code field sends is the same whether the code was typed key by key or pasted at
// once: the rule runs once on the finished text.
TEST(SubscribeCode, NormalizeIsAFixedPoint)
{
    for (const char* typed : {"abc-defg1", " ab-12c ", "class32", "AB12CD", "x_y-z"}) {
        const std::string once = SubscribeCode::normalize(typed);
        EXPECT_EQ(SubscribeCode::normalize(once), once) << typed;
    }
}

TEST(SubscribeLinkParse, Cases)
{
    const std::string sixtyFour(64, 'a');
    const std::string sixtyFive(65, 'a');
    struct Case {
        std::string url;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {"https://pelimo.app/s/Ab_c-9", "Ab_c-9"},
        {"http://example.org:8080/s/abc", "abc"},
        {"HTTPS://pelimo.app/s/abc", "abc"},
        {"https://pelimo.app/s/abc?x=1#frag", "abc"},
        {"https://pelimo.app/s/abc#x/y", "abc"},
        {"https://pelimo.app/s/abc/", std::nullopt},
        {"https://pelimo.app/s/", std::nullopt},
        {"https://pelimo.app/S/abc", std::nullopt},
        {"ftp://pelimo.app/s/abc", std::nullopt},
        {"pelimo.app/s/abc", std::nullopt},
        {"/s/abc", std::nullopt},
        {"https://pelimo.app/s/" + sixtyFour, sixtyFour},
        {"https://pelimo.app/s/" + sixtyFive, std::nullopt},
        {"https://pelimo.app/s/%41bc", "Abc"},
        {"https://pelimo.app/s/a%2Fb", std::nullopt},       // an encoded slash is still a slash
        {"https://pelimo.app/s/%ZZ", std::nullopt},
        {"https://pelimo.app/s/가나다", std::nullopt},
        {"https://pelimo.app/s/%EA%B0%80", std::nullopt},
        {"https://pelimo.app/s/a.b", std::nullopt},
        {"https://user@pelimo.app/s/abc", "abc"},
        {"https:/s/abc", "abc"},                             // no host: the path is read all the same
        {"https://pelimo.app", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubscribeLink::parseLink(c.url), c.code) << c.url;
}

TEST(LinkSubscribeConfirm, Texts)
{
    EXPECT_EQ(LinkSubscribeConfirm::title(), "이 채널을 구독하시겠습니까?");
    EXPECT_EQ(LinkSubscribeConfirm::message("Ab-9"),
              "링크가 코드 Ab-9(으)로 이 기기를 구독하려고 합니다. 보낸 곳을 믿을 수 있을 때만 구독하십시오.");
    EXPECT_EQ(LinkSubscribeConfirm::confirmLabel(), "구독");
    EXPECT_EQ(LinkSubscribeConfirm::cancelLabel(), "취소");
}

} // namespace
} // namespace pelimo
