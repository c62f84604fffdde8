// The "demo" seed: what script/run shows a newcomer.

#include "tests/support/StandInService.h"

namespace pelimo::standin {

namespace {

using std::chrono::hours;
using std::chrono::minutes;

Message notice(const Channel& channel, std::string title, std::string body, Instant at)
{
    Message message;
    message.channelId = channel.id;
    message.title = std::move(title);
    message.body = std::move(body);
    message.createdAt = at;
    return message;
}

} // namespace

void Service::seedDemo(const std::string& consolePassword)
{
    const Instant start = now();
    const ConsoleAccount operatorAccount = addAccount("demo@pelimo.app", consolePassword, false);

    Channel classroom;
    classroom.name = "3학년 2반 알림장";
    classroom.description = "담임 선생님이 보내는 학급 소식";
    classroom.subscribeCode = "CLASS32";
    classroom.welcomeTitle = "환영합니다";
    classroom.welcomeMessage = "3학년 2반 알림장을 구독해 주셔서 감사합니다.";
    classroom.externalIdMode = "optional";
    classroom.externalIdPrompt = "학생 이름을 입력해 주세요";
    classroom.ownerAccountId = operatorAccount.id;
    classroom = addChannel(classroom);

    Channel club;
    club.name = "동네 축구회";
    club.description = "토요일 아침 축구 모임";
    club.subscribeCode = "SOCCER7";
    club.ownerAccountId = operatorAccount.id;
    club = addChannel(club);

    Channel family;
    family.name = "우리 가족";
    family.subscribeCode = "FAMILY1";
    family.ownerAccountId = operatorAccount.id;
    family = addChannel(family);

    // Two members who already answer, so the console has something to show.
    for (const char* name : {"민지 엄마", "준호 아빠"}) {
        const Device member = addDevice("ios", std::string(name) + "의 iPhone");
        for (const Channel* channel : {&classroom, &club, &family}) {
            Subscription subscription = subscribe(member.id, channel->id, channel == &classroom ? std::optional<std::string>(name) : std::nullopt);
            withState([&](State& state) { state.subscriptions[subscription.id].ownerDisplayName = name; });
        }
    }

    addMessage(notice(classroom, "현장 체험 학습 안내", "다음 주 금요일에 과학관으로 현장 체험 학습을 갑니다. 도시락을 준비해 주세요.", start - hours(50)));
    addMessage(notice(club, "이번 주 경기", "토요일 오전 7시, 초등학교 운동장에서 모입니다.", start - hours(30)));
    Message urgent = notice(classroom, "휴교 안내", "태풍으로 내일은 휴교합니다. 가정 학습 자료는 알림장으로 보내 드립니다.", start - hours(20));
    urgent.priority = "high";
    addMessage(urgent);

    Message question = notice(classroom, "학부모 상담 일정", "상담을 원하시는 요일을 골라 주세요.", start - hours(6));
    question.kind = "ask";
    question.choices = std::vector<std::string>{"월요일", "수요일", "금요일"};
    question.expiresAt = start + hours(72);
    question = addMessage(question);

    Message dinner = notice(family, std::string("저녁 메뉴"), "오늘 저녁 뭐 먹을까요? 자유롭게 적어 주세요.", start - minutes(90));
    dinner.kind = "ask";
    dinner.expiresAt = start + hours(5);
    addMessage(dinner);
    addMessage(notice(family, "할머니 생신", "이번 일요일은 할머니 생신입니다. 점심은 다 같이 먹어요! 🎂", start - minutes(30)));

    withState([&](State& state) {
        if (Message* asked = state.message(question.id); asked && !asked->deliveries.empty()) {
            asked->deliveries.front().readAt = start - hours(5);
            asked->deliveries.front().reply = Reply{std::string("수요일"), std::nullopt, start - hours(4), std::nullopt, std::nullopt};
        }
        state.houseAds = nlohmann::json::array({{{"id", "ad-1"},
                                                 {"title", "펠리모 콘솔"},
                                                 {"subtitle", "내 채널을 만들어 소식을 보내 보세요"},
                                                 {"icon", "megaphone"},
                                                 {"label", "새 기능"},
                                                 {"action_type", "open_url"},
                                                 {"action_value", "https://pelimo.app/console"}}});
        state.announcements = nlohmann::json::array({{{"id", "ann-1"},
                                                      {"kind", "sheet"},
                                                      {"severity", "info"},
                                                      {"title", "서비스 점검 안내"},
                                                      {"body", "이번 주 일요일 새벽 2시부터 4시까지 점검합니다."}}});
        state.enrollNewDevices = true;
    });
}

} // namespace pelimo::standin
