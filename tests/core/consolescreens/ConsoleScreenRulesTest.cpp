/*
 * Checks the console screens' display rules: pager bar, dashboard badges and figures, response
 * bars, headings, how service text is placed inside the console's own sentences, history and
 * scheduled rows, settings changes, member names, ids and notes, selection, thread toolbar texts,
 * invitation file names and relative ages. Each rule is called with plain values built by the
 * member and channel helpers, and the result is compared with the exact text or value.
 */
#include "core/consolescreens/ConsoleScreenRules.h"
#include "core/consolescreens/RelativeAge.h"

#include <gtest/gtest.h>

using namespace pelimo;
using namespace pelimo::ConsoleScreenRules;
using namespace std::chrono_literals;

namespace {

// Builds a member with only the fields these rules read. The subscription id defaults to "s".
ConsoleSubscriber member(std::optional<std::string> name, std::optional<std::string> id,
                         std::optional<std::string> note = std::nullopt, std::string sub = "s")
{
    ConsoleSubscriber m;
    m.subscriptionId = std::move(sub);
    m.ownerDisplayName = std::move(name);
    m.externalId = std::move(id);
    m.ownerNote = std::move(note);
    return m;
}

// A channel with every settings field filled, external ids off and no welcome texts, so an
// unedited form reports no changes.
ConsoleAppDetail channel()
{
    ConsoleAppDetail c;
    c.id = "app1";
    c.name = "우리 반";
    c.defaultIcon = "data:image/png;base64,AAAA";
    c.description = "설명";
    c.subscribeCode = "ABC123";
    c.welcomeMessage = std::nullopt;
    c.welcomeTitle = std::nullopt;
    c.externalIdMode = "off";
    return c;
}

} // namespace

TEST(PagerBarTest, VisibilityPositionAndButtons)
{
    struct Case {
        std::int64_t page;
        std::optional<std::int64_t> count;
        bool back, forward;
        bool visible;
        const char* position;
    } cases[] = {
        {1, 1, false, false, false, "1 / 1"},          // 3 messages, page size 5
        {1, 3, false, true, true, "1 / 3"},            // 12 messages
        {1, std::nullopt, false, true, true, "1 / …"}, // cursor without a total
        {2, 2, true, false, true, "2 / 2"},            // last page
        {1, std::nullopt, false, false, false, "1 / …"},
        {2, 3, false, false, true, "2 / 3"},           // loading: both off, kept by the count
        {2, 1, false, false, false, "2 / 1"},          // loading with one page: hidden
    };
    for (const auto& c : cases) {
        const auto bar = pagerBar(c.page, c.count, c.back, c.forward);
        EXPECT_EQ(bar.visible, c.visible) << c.position;
        EXPECT_EQ(bar.position, c.position);
        EXPECT_EQ(bar.backEnabled, c.back);
        EXPECT_EQ(bar.forwardEnabled, c.forward);
    }
}

TEST(DashboardRulesTest, BadgeAndReadRate)
{
    // Counts above 99 show as "99+" and negatives as "0". An unknown rate shows a dash.
    EXPECT_EQ(badgeText(0), "0");
    EXPECT_EQ(badgeText(99), "99");
    EXPECT_EQ(badgeText(100), "99+");
    EXPECT_EQ(badgeText(120), "99+");
    EXPECT_EQ(badgeText(-4), "0");
    EXPECT_EQ(readRateText(std::nullopt), "—");
    EXPECT_EQ(readRateText(0), "0%");
    EXPECT_EQ(readRateText(87), "87%");
}

TEST(DashboardRulesTest, EmptyStateOnlyForLoadedChannelWithoutMembersAndLoad)
{
    // Only the combination true, true, false shows the empty state.
    EXPECT_TRUE(dashboardShowsEmptyState(true, true, false));
    EXPECT_FALSE(dashboardShowsEmptyState(true, true, true));
    EXPECT_FALSE(dashboardShowsEmptyState(false, true, false));
    EXPECT_FALSE(dashboardShowsEmptyState(true, false, false));
}

TEST(DashboardRulesTest, RowFigures)
{
    struct Case {
        const char* kind;
        std::int64_t replies, queued, sent, failed, read;
        const char* text;
        bool complete;
    } cases[] = {
        {"ask", 2, 0, 5, 0, 0, "응답 2/5", false},
        {"notify", 0, 0, 5, 0, 5, "읽음 5/5", true},
        {"notify", 0, 0, 0, 0, 0, "읽음 0/0", true},
        {"ask", 0, 1, 2, 3, 9, "응답 0/6", false}, // read never adds to the total
        {"notify", 0, -3, 2, 0, 2, "읽음 2/2", true},
    };
    for (const auto& c : cases) {
        ConsoleHistoryItem item;
        item.kind = c.kind;
        item.replyCount = c.replies;
        item.deliveries = {c.queued, c.sent, c.failed, c.read};
        const auto figure = rowFigure(item);
        EXPECT_EQ(figure.text, c.text);
        EXPECT_EQ(figure.complete, c.complete) << c.text;
    }
    EXPECT_EQ(kindLabel("ask"), "의견");
    EXPECT_EQ(kindLabel("notify"), "공지");
}

TEST(DashboardRulesTest, AskFiguresSummaryAndBar)
{
    // Without stats every figure is 0.
    EXPECT_EQ(askFigures(std::nullopt).notAnswered, 0);
    ResponseStats stats;
    stats.deliveries = {1, 4, 0, 9};
    stats.choices = {{1, "아니오", 1}, {0, "네", 2}};
    stats.freeTextCount = 1;
    // Total 1+4+0 = 5, ignoring the 9 reads. Answered is 1+2 choices plus 1 free text = 4. So 1
    // has not answered.
    auto f = askFigures(stats);
    EXPECT_EQ(f.total, 5);
    EXPECT_EQ(f.answered, 4);
    EXPECT_EQ(f.notAnswered, 1);
    EXPECT_EQ(choicesSummary(stats), "아니오 1 · 네 2");
    EXPECT_EQ(notAnsweredLine(1), "· 아직 1명이 답하지 않았습니다");
    EXPECT_EQ(notAnsweredLine(0), "");

    // One segment per choice in list order. Each share is count over total: 1/5 = 0.2 and 2/5 =
    // 0.4. The accent goes to the choice with index 0.
    const auto bar = responseBar(stats, f.total);
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_FALSE(bar[0].accent);
    EXPECT_TRUE(bar[1].accent); // index 0, though second in the list
    EXPECT_DOUBLE_EQ(bar[0].share, 0.2);
    EXPECT_DOUBLE_EQ(bar[1].share, 0.4);

    stats.choices = {{0, "네", 9}, {1, "아니오", 9}}; // more answers than recipients
    f = askFigures(stats);
    EXPECT_EQ(f.notAnswered, 0);
    // Shares fill the bar in order: 9 over 5 is clamped to 1.0, leaving nothing for the second. A
    // zero total gives all zeros.
    const auto over = responseBar(stats, f.total);
    EXPECT_DOUBLE_EQ(over[0].share, 1.0);
    EXPECT_DOUBLE_EQ(over[1].share, 0.0); // clamped to the bar
    for (const auto& segment : responseBar(stats, 0))
        EXPECT_EQ(segment.share, 0.0);
}

TEST(DashboardRulesTest, Headings)
{
    EXPECT_EQ(recentHeading(std::nullopt), "최근 보낸 메시지");
    EXPECT_EQ(recentHeading(12), "최근 보낸 메시지 · 총 12건");
    EXPECT_EQ(newMembersText(3), "새 구성원 3명이 들어왔습니다");
    // The name is quoted as given, markup included.
    EXPECT_EQ(releaseRequestText("<b>민지</b>"), "'<b>민지</b>' 아이디 해제 요청이 있습니다");
    ConsoleMessageDetail detail;
    detail.body = "본문";
    EXPECT_EQ(askTitleLine(detail), "진행 중 · 본문");
    detail.title = "";
    EXPECT_EQ(askTitleLine(detail), "진행 중 · "); // a present title is used as it is
}

// A member's id, note or a message title placed inside the console's own sentences: an override
// in it is not shown (it would reverse "'…' 아이디 해제 요청이 있습니다"), and right-to-left text
// is isolated so it cannot reorder the sentence around it.
TEST(ConsoleTextRulesTest, ServiceTextInsideOurSentencesCannotReorderThem)
{
    // The override character is removed, text of the other direction is wrapped in fsi … pdi, and
    // other control bytes are dropped. In the note, the \x1B byte goes but "[2J" stays inside the
    // isolate. In the member id, the NUL and the override both vanish, leaving "m1".
    const std::string rlo = "\xE2\x80\xAE";
    const std::string fsi = "\xE2\x81\xA8";
    const std::string pdi = "\xE2\x81\xA9";
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    ConsoleMessageDetail titled;
    titled.title = "소풍" + rlo + "fdp.scr";
    titled.body = "본문";
    ResponseStats stats;
    stats.choices = {{0, hebrew, 2}, {1, "불" + rlo + "참", 1}};
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"release request, override", releaseRequestText("kim" + rlo + "gnp.exe"), "'kimgnp.exe' 아이디 해제 요청이 있습니다"},
        {"release request, right-to-left", releaseRequestText(hebrew), "'" + fsi + hebrew + pdi + "' 아이디 해제 요청이 있습니다"},
        {"ask title", askTitleLine(titled), "진행 중 · 소풍fdp.scr"},
        {"thread subtitle", *threadSubtitle(titled, 2), "「소풍fdp.scr」 · 대화 2"},
        {"choices", choicesSummary(stats), fsi + hebrew + pdi + " 2 · 불참 1"},
        {"note", *noteText(member("민지", "m", hebrew + "\x1B[2J")), "📝 " + fsi + hebrew + "[2J" + pdi},
        {"member id", memberIdText(member("민지", std::string("m\0", 2) + rlo + "1")), "m1"},
        {"popover line", popoverHeaderLine(member("민지", hebrew)), fsi + hebrew + pdi + " · 알림 꺼짐"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected) << c.name;
}

TEST(HistoryRulesTest, EmptyStateAndHeaders)
{
    // As on the dashboard, only true, true, false shows the empty state. Without a total there is
    // no sent header.
    EXPECT_TRUE(historyShowsEmptyState(true, true, false));
    EXPECT_FALSE(historyShowsEmptyState(true, true, true));
    EXPECT_FALSE(historyShowsEmptyState(true, false, false));
    EXPECT_FALSE(historyShowsEmptyState(false, true, false));
    EXPECT_EQ(scheduledHeader(2), "예약됨 2");
    EXPECT_EQ(sentHeader(std::nullopt), std::nullopt);
    EXPECT_EQ(sentHeader(40), "보낸 메시지 · 총 40건");
}

TEST(HistoryRulesTest, ScheduledRows)
{
    ScheduledMessage failed;
    failed.kind = "ask";
    failed.title = "  ";
    failed.body = "내일 소풍";
    failed.status = "failed";
    failed.failReason = "quota_exceeded";
    // A blank title falls back to the body. A failed item gets a badge and a delete action.
    auto t = scheduledTexts(failed);
    EXPECT_EQ(t.headline, "내일 소풍"); // a blank title reads like a history row's
    EXPECT_EQ(t.symbol, "bubble.left.fill");
    ASSERT_TRUE(t.failureBadge);
    EXPECT_FALSE(t.failureBadge->empty());
    EXPECT_EQ(t.actionLabel, "삭제");
    EXPECT_EQ(t.confirmTitle, "실패한 예약을 삭제할까요?");
    EXPECT_EQ(t.confirmButton, "삭제");

    ScheduledMessage waiting;
    waiting.kind = "notify";
    waiting.title = "알림";
    waiting.body = "본문";
    waiting.status = "scheduled";
    // A waiting item has no badge and offers cancelling. Its symbol follows the kind.
    t = scheduledTexts(waiting);
    EXPECT_EQ(t.headline, "알림");
    EXPECT_EQ(t.symbol, "bell.fill");
    EXPECT_FALSE(t.failureBadge);
    EXPECT_EQ(t.actionLabel, "취소");
    EXPECT_EQ(t.confirmTitle, "예약을 취소할까요?");
    EXPECT_EQ(t.confirmButton, "예약 취소");
}

TEST(SettingsRulesTest, ChangedFields)
{
    using Fields = std::vector<std::pair<std::string, std::string>>;
    const auto base = channel();
    struct Case {
        const char* what;
        std::function<void(SettingsForm&)> edit;
        Fields expected;
    } cases[] = {
        {"nothing", [](SettingsForm&) {}, {}},
        {"name with spaces around", [](SettingsForm& f) { f.name = " \t우리 반\u3000"; }, {}},
        {"new name trimmed", [](SettingsForm& f) { f.name = "  새 이름 "; }, {{"name", "새 이름"}}},
        {"line breaks stay", [](SettingsForm& f) { f.name = "우리 반\n"; }, {{"name", "우리 반\n"}}},
        {"default icon", [](SettingsForm& f) { f.icon.reset(); }, {{"default_icon", ""}}},
        {"description cleared", [](SettingsForm& f) { f.description.clear(); }, {{"description", ""}}},
        {"title without body is still sent", [](SettingsForm& f) { f.welcomeTitle = "환영"; },
         {{"welcome_title", "환영"}}},
        {"body and title", [](SettingsForm& f) { f.welcomeBody = "안녕"; f.welcomeTitle = "환영"; },
         {{"welcome_message", "안녕"}, {"welcome_title", "환영"}}},
        {"prompt while off", [](SettingsForm& f) { f.externalIdPrompt = "이름"; }, {}},
        {"mode on, prompt unchanged", [](SettingsForm& f) { f.externalIdMode = "optional"; },
         {{"external_id_mode", "optional"}}},
        {"mode and prompt", [](SettingsForm& f) { f.externalIdMode = "required"; f.externalIdPrompt = "자녀 이름"; },
         {{"external_id_mode", "required"}, {"external_id_prompt", "자녀 이름"}}},
    };
    for (const auto& c : cases) {
        auto form = settingsForm(base);
        c.edit(form);
        EXPECT_EQ(changedFields(form, base), c.expected) << c.what;
    }
}

TEST(SettingsRulesTest, FillAndSaveEnabled)
{
    auto detail = channel();
    detail.defaultIcon.reset();
    detail.welcomeTitle = "T";
    // Absent welcome texts and prompt fill the form as empty strings, and an absent icon stays
    // absent.
    const auto form = settingsForm(detail);
    EXPECT_FALSE(form.icon);
    EXPECT_EQ(form.welcomeTitle, "T");
    EXPECT_EQ(form.welcomeBody, "");
    EXPECT_EQ(form.externalIdPrompt, "");
    SettingsForm blank;
    // A name of only spaces, tabs, no-break space or a line break cannot be saved, although
    // changedFields keeps line breaks.
    for (const char* name : {"", "   ", "\t\u00a0", "\n"}) {
        blank.name = name;
        EXPECT_FALSE(canSaveSettings(blank)) << name;
    }
    blank.name = " a ";
    EXPECT_TRUE(canSaveSettings(blank));
    // The em space and tab are trimmed from the ends; the inner space stays.
    EXPECT_EQ(trimSpaces("\u2003x y\t"), "x y");
}

TEST(MemberRulesTest, NamesIdsAndNotes)
{
    struct Case {
        std::optional<std::string> name, id, note;
        bool noName;
        const char* idText;
        std::optional<std::string> noteText;
    } cases[] = {
        {"민지 엄마", "minji", "회비", false, "minji", "📝 회비"},
        {"", "minji", "", false, "minji", std::nullopt},
        {"", std::nullopt, std::nullopt, true, "아이디 미입력", std::nullopt},
        {std::nullopt, "", std::nullopt, true, "아이디 미입력", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, true, "아이디 미입력", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto m = member(c.name, c.id, c.note);
        EXPECT_EQ(memberHasNoName(m), c.noName);
        EXPECT_EQ(memberIdText(m), c.idText);
        EXPECT_EQ(noteText(m), c.noteText);
    }
    EXPECT_EQ(memberCountText(12, false), "12명");
    // The flag adds the "or more" suffix to the count.
    EXPECT_EQ(memberCountText(600, true), "600명 이상");
    EXPECT_EQ(selectedCountText(0), "0명 선택됨");
    EXPECT_EQ(pushTooltip(true), "알림 켜짐");
    EXPECT_EQ(pushTooltip(false), "알림 꺼짐(수신 불가일 수 있음)");
    const auto seoul = Calendar::forTimeZone("Asia/Seoul");
    ASSERT_TRUE(seoul);
    const auto date = std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + 1h;
    // 01:00 UTC is still the same day in Seoul, so only the day's date shows.
    EXPECT_EQ(joinedText(std::chrono::time_point_cast<std::chrono::milliseconds>(date), *seoul, "ko_KR"),
              "3월 4일 가입");
}

TEST(MemberRulesTest, SelectionAndReleaseRequests)
{
    const std::vector<ConsoleSubscriber> all = {member("a", "x", {}, "1"), member("b", "Y", {}, "2"),
                                                member("c", std::nullopt, {}, "3")};
    // The result follows the member list's order, and unknown ids such as "9" are ignored.
    const auto chosen = selectedMembers(all, {"3", "1", "9"});
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].subscriptionId, "1"); // the list's order, not the selection's
    EXPECT_EQ(chosen[1].subscriptionId, "3");

    ReleaseRequest r1{"r1", "y", "ios", {}};
    ReleaseRequest r2{"r2", "Y", "android", {}};
    // Matching uses the external id exactly, so "y" does not match "Y". A member without an id has
    // no request.
    EXPECT_EQ(releaseRequestFor(all[1], {r1, r2})->id, "r2"); // exact, case-sensitive
    EXPECT_FALSE(releaseRequestFor(all[1], {r1}));
    EXPECT_FALSE(releaseRequestFor(all[2], {r1, r2}));
}

TEST(MemberRulesTest, PopoverHeaderAndSave)
{
    auto m = member(std::nullopt, std::nullopt);
    m.pushEnabled = false;
    // A missing id shows the placeholder, followed by the push state.
    EXPECT_EQ(popoverHeaderLine(m), "아이디 미입력 · 알림 꺼짐");
    m.externalId = "kid";
    m.pushEnabled = true;
    EXPECT_EQ(popoverHeaderLine(m), "kid · 알림 켜짐");
    // Saving is enabled when the name or note differs from the stored value, with absent counted
    // as empty and no trimming. So " " differs, and "이름 " differs from "이름".
    EXPECT_FALSE(memberSaveEnabled(m, "", ""));
    EXPECT_TRUE(memberSaveEnabled(m, " ", ""));
    m.ownerDisplayName = "이름";
    m.ownerNote = "메모";
    EXPECT_FALSE(memberSaveEnabled(m, "이름", "메모"));
    EXPECT_TRUE(memberSaveEnabled(m, "이름 ", "메모"));
    EXPECT_TRUE(memberSaveEnabled(m, "이름", ""));
}

TEST(ThreadToolbarTest, TitleSubtitleAndMineNav)
{
    const std::vector<ConsoleSubscriber> members = {member("", "kid", {}, "s1"), member("엄마", "x", {}, "s2")};
    // An empty name falls back to the external id. An unknown member or a non-thread screen gets
    // the fallback title.
    EXPECT_EQ(threadTitle(ConsoleScreen::thread("m", "s1"), members), "kid"); // an empty name counts as absent
    EXPECT_EQ(threadTitle(ConsoleScreen::thread("m", "s2"), members), "엄마");
    EXPECT_EQ(threadTitle(ConsoleScreen::thread("m", "s9"), members), "수신자");
    EXPECT_EQ(threadTitle(ConsoleScreen::dashboard(), members), "수신자");

    // Without a detail there is no subtitle. Otherwise the body is quoted with the conversation
    // count.
    EXPECT_EQ(threadSubtitle(std::nullopt, 3), std::nullopt);
    ConsoleMessageDetail detail;
    detail.body = "소풍";
    EXPECT_EQ(threadSubtitle(detail, 3), "「소풍」 · 대화 3");

    // The current member's place among mine is shown as i/n. When the member is not among them,
    // only the count shows.
    EXPECT_EQ(mineNavText(ConsoleScreen::thread("m", "s1"), {"s1"}), "내 차례 1/1");
    EXPECT_EQ(mineNavText(ConsoleScreen::thread("m", "s2"), {"s1", "s2"}), "내 차례 2/2");
    EXPECT_EQ(mineNavText(ConsoleScreen::thread("m", "s3"), {"s1", "s2"}), "내 차례 2");
    EXPECT_EQ(mineNavText(ConsoleScreen::response("m"), {}), "내 차례 0");
}

TEST(InvitationRulesTest, FileNames)
{
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"우리 반", "초대장-우리 반.png"},
        {"../../etc/passwd", "초대장-etc_passwd.png"},
        {"a/b\\c:d", "초대장-a_b_c_d.png"},
        {"...", "초대장-채널.png"},
        {"", "초대장-채널.png"},
        {"줄\n바꿈\t", "초대장-줄_바꿈.png"},
        {"\xff\xfe잘못", "초대장-잘못.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(invitationFileName(c.name), c.file) << c.name;
    const std::string longName(300, 'x');
    // Long names are cut to 80 characters before the suffix.
    EXPECT_EQ(invitationFileName(longName), "초대장-" + std::string(80, 'x') + ".png");
}

TEST(RelativeAgeTest, NamedFormsAndUnits)
{
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(
        std::chrono::sys_days{std::chrono::year{2026} / 5 / 20} + 12h);
    struct Case {
        std::chrono::milliseconds ago;
        const char* text;
    } cases[] = {
        {3h, "3시간 전"},
        {5min, "5분 전"},
        {24h, "어제"},
        {72h, "3일 전"},
        {std::chrono::days{14}, "2주 전"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relativeAge(now - c.ago, now, "ko_KR"), c.text);
    // Other locales are only checked to give some text.
    EXPECT_FALSE(relativeAge(now - std::chrono::days{400}, now, "en_US").empty());
}
