/*
 * Tests MembersView and MembersModel: the count label, search filtering, the one-name rule for row
 * texts, accessible row text, keyboard and mouse actions, selection mode, the member popover's
 * save and remove flows, release-request badges, and paint and search timing for large lists. Most
 * cases go through Harness, which wires FakeStore's setSelecting and setSelected actions back into
 * view.setSelection. A click in the view therefore changes the store, and the store's new state is
 * drawn again by the view, as the pane does. Cases that only need row texts or badges build a
 * MembersModel directly.
 */
#include "app/consolescreens/MembersModel.h"
#include "app/consolescreens/MembersView.h"
#include "tests/app/consolescreens/ScreensFixture.h"
#include "tests/support/FormProbes.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <cstdio>

namespace pelimo {
namespace {

using namespace testing;

// Five members covering the name rule: a full record with a note, an empty name with an id,
// neither name nor id, a name holding markup, and a note with a line break. Tests address rows 0–4
// by this order and pass entries from a fresh call to toggle.
std::vector<ConsoleSubscriber> sampleMembers()
{
    return {
        member("s1", "김민지 어머니", "minji", true, "회비 담당"),
        member("s2", "", "Seojun", false),           // an empty name: shown by the id
        member("s3", std::nullopt, std::nullopt),    // neither: "이름 없는 구성원"
        member("s4", "<b>박하준</b>", "hajun", true),
        member("s5", "Lee Space", "lee", true, "줄\n바꿈 메모"),
    };
}

// Ids run sub-0, sub-1, …; names cycle through eight family prefixes plus the index; the fourth
// member() argument is false when i is a multiple of 3 (i = 0, 3, 6 …) and true otherwise.
std::vector<ConsoleSubscriber> manyMembers(int count)
{
    std::vector<ConsoleSubscriber> members;
    // Reserving up front avoids repeated reallocation when count is 50,000.
    members.reserve(std::size_t(count));
    const char* family[] = {"김", "이", "박", "최", "정", "강", "조", "윤"};
    for (int i = 0; i < count; ++i)
        members.push_back(member("sub-" + std::to_string(i), std::string(family[i % 8]) + "구성원" + std::to_string(i),
                                 "Member" + std::to_string(i), i % 3 != 0));
    return members;
}

// The view as the pane drives it: each store change comes back into the view.
struct Harness {
    FakeStore store;
    MembersView view{&store.actions, nullptr};

    // Each action stores the new value and at once pushes both selecting and selected back into
    // the view, so the view's selection mirrors the store after every action.
    Harness()
    {
        store.actions.setSelecting = [this](bool on) {
            store.selecting = on;
            view.setSelection(store.selecting, store.selected);
        };
        store.actions.setSelected = [this](std::set<std::string> ids) {
            store.selected = std::move(ids);
            view.setSelection(store.selecting, store.selected);
        };
        // A fixed size gives stable row geometry for the visualRect clicks and for screenshots.
        view.resize(640, 520);
    }
};

TEST(MembersViewTest, CountsSearchAndEmptyState)
{
    Harness h;
    h.view.setMembers(sampleMembers(), false);
    // The label counts every member passed in; the search below does not change it.
    EXPECT_EQ(h.view.countLabel()->text(), QStringLiteral("5명"));
    EXPECT_EQ(h.view.model()->rowCount(), 5);
    EXPECT_FALSE(h.view.inviteButton()->isEnabled()); // no channel record yet
    h.view.setChannel(channel());
    EXPECT_TRUE(h.view.inviteButton()->isEnabled());

    // Matching ignores case: SEOJUN finds the member whose id is Seojun.
    h.view.searchField()->setText(QStringLiteral("SEOJUN"));
    ASSERT_EQ(h.view.model()->rowCount(), 1);
    EXPECT_EQ(h.view.model()->memberAt(0).subscriptionId, "s2");
    EXPECT_EQ(h.view.countLabel()->text(), QStringLiteral("5명")); // all members, not the shown ones

    h.view.searchField()->setText(QStringLiteral("MINJI")); // by id although the member has a name
    ASSERT_EQ(h.view.model()->rowCount(), 1);
    // A lone space is matched as typed, so only shown names containing a space remain; trimmed, it
    // would be an empty query and show all 5.
    h.view.searchField()->setText(QStringLiteral(" ")); // not trimmed
    EXPECT_EQ(h.view.model()->rowCount(), 3);           // "김민지 어머니", "이름 없는 구성원", "Lee Space"
    h.view.searchField()->setText(QStringLiteral("없는 사람"));
    EXPECT_EQ(h.view.model()->rowCount(), 0);
    EXPECT_TRUE(h.view.emptyState()->isVisibleTo(&h.view));
    h.view.searchField()->clear();
    EXPECT_EQ(h.view.model()->rowCount(), 5);

    // With the second argument true, the label adds a more-than suffix to the count, so that flag
    // marks a list cut short.
    h.view.setMembers(std::vector<ConsoleSubscriber>(600, member("x", "a", "b")), true);
    EXPECT_EQ(h.view.countLabel()->text(), QStringLiteral("600명 이상"));
}

// Per row, the shown name falls back to the id when the name is empty, and to a fixed placeholder
// with noName set when both are absent; the note is prefixed into the detail line with its line
// break removed.
TEST(MembersViewTest, RowTextsFollowTheOneNameRule)
{
    MembersModel model;
    model.setMembers(sampleMembers());
    EXPECT_EQ(model.textsAt(0).name, QStringLiteral("김민지 어머니"));
    EXPECT_TRUE(model.textsAt(0).detail.contains(QStringLiteral("📝 회비 담당")));
    EXPECT_EQ(model.textsAt(1).name, QStringLiteral("Seojun"));
    EXPECT_FALSE(model.textsAt(1).noName);
    EXPECT_EQ(model.textsAt(2).name, QStringLiteral("이름 없는 구성원"));
    EXPECT_TRUE(model.textsAt(2).noName);
    EXPECT_TRUE(model.textsAt(2).detail.startsWith(QStringLiteral("아이디 미입력")));
    EXPECT_EQ(model.textsAt(3).name, QStringLiteral("<b>박하준</b>")); // drawn as text, never as markup
    EXPECT_FALSE(model.textsAt(4).detail.contains(QLatin1Char('\n')));
}

// A screen reader reads a member's row as it shows: the name, the identifier, the joining date, the
// note, and the state on the right (a release request, or whether notifications reach them); while
// choosing, whether the member is chosen.
TEST(MembersViewTest, ARowIsReadAsItShows)
{
    Harness h;
    h.view.setMembers(sampleMembers(), false);
    // The request's second field equals the id Seojun exactly, so row 1 carries the badge.
    h.view.setReleaseRequests({ReleaseRequest{"r1", "Seojun", "android", {}}});
    h.view.show();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(h.view.list());
    ASSERT_NE(list, nullptr);
    // Reads each row's Name through the list's accessible interface, the text a screen reader
    // announces.
    const auto rowText = [&](int row) { return list->child(row)->text(QAccessible::Name); };
    const struct {
        int row;
        QStringList said;
    } cases[] = {
        {0, {QStringLiteral("김민지 어머니"), QStringLiteral("minji"), QStringLiteral("회비 담당"), QStringLiteral("알림 켜짐")}},
        {1, {QStringLiteral("Seojun"), QStringLiteral("해제 요청")}},
        {2, {QStringLiteral("이름 없는 구성원"), QStringLiteral("아이디 미입력")}},
        {4, {QStringLiteral("Lee Space"), QStringLiteral("줄 바꿈 메모")}},
    };
    // Every expected fragment must appear in its row's name; a failure prints the row number and
    // its full text.
    for (const auto& c : cases)
        for (const QString& part : c.said)
            EXPECT_TRUE(rowText(c.row).contains(part)) << c.row << ": " << rowText(c.row).toStdString() << " lacks "
                                                       << part.toStdString();
    EXPECT_FALSE(rowText(1).contains(QStringLiteral("알림 꺼짐"))) << "the badge stands where the dot would be";

    // Once in selection mode with row 0 chosen, each row's text begins with whether it is chosen.
    h.view.selectButton()->click();
    h.view.toggle(sampleMembers()[0]);
    EXPECT_TRUE(rowText(0).startsWith(QStringLiteral("선택됨"))) << rowText(0).toStdString();
    EXPECT_TRUE(rowText(1).startsWith(QStringLiteral("선택 안 됨"))) << rowText(1).toStdString();
}

// From the keyboard a row acts as a click on it: Space chooses while choosing, Return opens the
// member's editor.
TEST(MembersViewTest, ARowActsFromTheKeyboard)
{
    Harness h;
    h.view.setMembers(sampleMembers(), false);
    h.view.show();
    // Key clicks need an exposed window; waiting keeps them from arriving before the list can hold
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.view));
    QListView* list = h.view.list();
    list->setFocus();
    list->setCurrentIndex(h.view.model()->index(4));

    // In selection mode Space toggles the current row, row 4 with id s5; the second click leaves
    // selection mode, so Return then opens the editor instead of toggling.
    h.view.selectButton()->click();
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(h.store.selected, (std::set<std::string>{"s5"}));
    h.view.selectButton()->click();

    list->setCurrentIndex(h.view.model()->index(0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_NE(h.view.popover(), nullptr);
    EXPECT_TRUE(h.view.popover()->isVisible());
}

TEST(MembersViewTest, SelectionModeSelectAllAndSend)
{
    Harness h;
    h.view.setMembers(sampleMembers(), false);
    h.view.show();
    EXPECT_FALSE(h.view.selectionBar()->isVisible());
    h.view.selectButton()->click();
    EXPECT_TRUE(h.store.selecting);
    EXPECT_EQ(h.view.selectButton()->text(), QStringLiteral("완료"));
    EXPECT_TRUE(h.view.selectionBar()->isVisible());
    EXPECT_FALSE(h.view.sendButton()->isEnabled());
    EXPECT_EQ(h.view.selectedLabel()->text(), QStringLiteral("0명 선택됨"));

    // A row click toggles in selection mode and never opens the editor.
    const QRect row4 = h.view.list()->visualRect(h.view.model()->index(4));
    // The click goes to the viewport at the row's centre, the same path a pointer takes.
    QTest::mouseClick(h.view.list()->viewport(), Qt::LeftButton, {}, row4.center());
    EXPECT_EQ(h.store.selected, (std::set<std::string>{"s5"}));
    EXPECT_FALSE(h.view.popover());
    EXPECT_TRUE(h.view.sendButton()->isEnabled());

    // Select all during a search replaces the selection with the shown members.
    h.view.searchField()->setText(QStringLiteral("민지"));
    // Only s1 is shown by this search, so select all replaces the earlier s5 with s1 rather than
    // adding to it.
    h.view.selectAll();
    EXPECT_EQ(h.store.selected, (std::set<std::string>{"s1"}));
    // s4 is added while the search still hides it, so the send below must include a member the
    // filter hides.
    h.view.toggle(sampleMembers()[3]);
    h.view.searchField()->setText(QStringLiteral("민지"));
    // Send hands every selected member to the composer, hidden ones too, in the list's order.
    h.view.sendToSelected();
    ASSERT_TRUE(h.store.composed);
    ASSERT_EQ(h.store.composed->size(), 2u);
    EXPECT_EQ((*h.store.composed)[0].subscriptionId, "s1");
    EXPECT_EQ((*h.store.composed)[1].subscriptionId, "s4");
    shoot(&h.view, QStringLiteral("console-members-selecting"));

    // Leaving selection mode also empties the chosen set in the store.
    h.view.selectButton()->click();
    EXPECT_FALSE(h.store.selecting);
    EXPECT_TRUE(h.store.selected.empty());
}

TEST(MembersViewTest, PopoverKeepsTypedTextOnFailureAndClosesOnSuccess)
{
    Harness h;
    h.view.setMembers(sampleMembers(), false);
    h.view.show();
    const QRect row0 = h.view.list()->visualRect(h.view.model()->index(0));
    QTest::mouseClick(h.view.list()->viewport(), Qt::LeftButton, {}, row0.center());
    QPointer<MemberPopover> popover = h.view.popover();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->nameField()->text(), QStringLiteral("김민지 어머니"));
    EXPECT_EQ(popover->noteField()->text(), QStringLiteral("회비 담당"));
    // Save starts disabled while both fields hold the stored values and enables once the text
    // differs.
    EXPECT_FALSE(popover->saveButton()->isEnabled());
    // Leading and trailing spaces count as a change and are sent untrimmed.
    popover->nameField()->setText(QStringLiteral(" 민지 엄마 "));
    EXPECT_TRUE(popover->saveButton()->isEnabled());
    shoot(popover, QStringLiteral("console-member-popover"));

    h.store.failure = "서버에 연결할 수 없습니다.";
    // The failure arrives after 80 ms, so the second save below runs while the first request is
    // pending; only one update call may be recorded.
    h.store.delay = std::chrono::milliseconds(80);
    popover->save();
    EXPECT_FALSE(popover->saveButton()->isEnabled()); // one request at a time
    popover->save();
    ASSERT_TRUE(waitFor([&] { return popover && popover->errorLabel()->isVisible(); }));
    EXPECT_EQ(h.store.count("update:"), 1u);
    // Recorded calls take the form update:id:name:note.
    EXPECT_EQ(h.store.calls.back(), "update:s1: 민지 엄마 :회비 담당"); // sent as typed
    EXPECT_EQ(popover->errorLabel()->text(), QStringLiteral("서버에 연결할 수 없습니다."));
    EXPECT_EQ(popover->nameField()->text(), QStringLiteral(" 민지 엄마 "));

    h.store.failure.reset();
    popover->save();
    // Success closes the popover; the QPointer turns null if it is deleted, so either outcome
    // passes.
    ASSERT_TRUE(waitFor([&] { return !popover || !popover->isVisible(); }));

    // A removal the service refuses keeps the editor open with the reason.
    QTest::mouseClick(h.view.list()->viewport(), Qt::LeftButton, {}, h.view.list()->visualRect(h.view.model()->index(2)).center());
    popover = h.view.popover();
    ASSERT_TRUE(popover);
    EXPECT_FALSE(popover->saveButton()->isEnabled()); // absent name and note count as empty
    // confirmRemoval is replaced so no dialog opens; false cancels before any request is made.
    popover->confirmRemoval = [](QWidget*) { return false; };
    popover->removeButton()->click();
    EXPECT_EQ(h.store.count("remove:"), 0u);
    popover->confirmRemoval = [](QWidget*) { return true; };
    h.store.failure = "권한이 없습니다.";
    popover->removeButton()->click();
    ASSERT_TRUE(waitFor([&] { return popover && popover->errorLabel()->isVisible(); }));
    EXPECT_EQ(h.store.count("remove:s3"), 1u);

    // "메시지 보내기" closes first, then hands over only this member.
    popover->messageMember();
    ASSERT_TRUE(h.store.composed);
    ASSERT_EQ(h.store.composed->size(), 1u);
    EXPECT_EQ((*h.store.composed)[0].subscriptionId, "s3");
    // After messageMember the popover is deleted, which drops the guard to null.
    EXPECT_TRUE(waitFor([&] { return !popover; }));
}

TEST(MembersViewTest, ReturnInTheRemovalQuestionKeepsTheMemberAndEscapeClosesThePopover)
{
    Harness h;
    h.view.setMembers(sampleMembers(), false);
    h.view.show();
    QTest::mouseClick(h.view.list()->viewport(), Qt::LeftButton, {}, h.view.list()->visualRect(h.view.model()->index(0)).center());
    QPointer<MemberPopover> popover = h.view.popover();
    ASSERT_TRUE(popover);
    // Queues Return for the next modal dialog before the real confirmRemoval opens it; the false
    // result shows Return lands on the keep choice.
    pelimo::testing::pressInNextModal(Qt::Key_Return);
    EXPECT_FALSE(popover->confirmRemoval(&h.view));
    EXPECT_EQ(h.store.count("remove:"), 0u);

    ASSERT_TRUE(popover);
    popover->nameField()->setFocus();
    // Escape in the name field closes the popover with no update sent.
    QTest::keyClick(popover->nameField(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !popover || !popover->isVisible(); }));
    EXPECT_EQ(h.store.count("update:"), 0u);
}

TEST(MembersViewTest, ReleaseBadgeMatchesTheIdExactly)
{
    // The badge is matched by comparing the request's second field with the member's id,
    // case-sensitively.
    MembersModel model;
    model.setMembers(sampleMembers());
    model.setReleaseRequests({ReleaseRequest{"r1", "seojun", "android", {}}, ReleaseRequest{"r2", "hajun", "ios", {}}});
    EXPECT_FALSE(model.releaseRequestAt(1)); // "Seojun" differs in case
    ASSERT_TRUE(model.releaseRequestAt(3));
    EXPECT_EQ(model.releaseRequestAt(3)->id, "r2");
    EXPECT_FALSE(model.releaseRequestAt(2)); // no id at all
}

TEST(MembersViewTest, ScreenshotWithBadgesAndNotes)
{
    Harness h;
    h.view.setMembers(sampleMembers(), false);
    h.view.setChannel(channel());
    h.view.setReleaseRequests({ReleaseRequest{"r2", "hajun", "ios", {}}});
    shoot(&h.view, QStringLiteral("console-members"), QSize(640, 400));
    // zzz matches no member, so the second screenshot captures the empty state.
    h.view.searchField()->setText(QStringLiteral("zzz"));
    shoot(&h.view, QStringLiteral("console-members-empty"), QSize(640, 400));
}

// First paint after the list arrives and the search per keystroke, for 5,000 and 50,000 members.
TEST(MembersViewTest, LargeListsPaintAndSearchQuickly)
{
    // A fresh Harness per count, so the 50,000 run does not start from the 5,000-member model.
    for (int count : {5000, 50000}) {
        Harness h;
        h.view.show();
        // Lets the first show settle, so its layout is not timed as part of setMembers.
        QCoreApplication::processEvents();
        auto members = manyMembers(count);
        QElapsedTimer timer;
        timer.start();
        h.view.setMembers(std::move(members), false);
        // repaint paints synchronously, so the timer covers loading the members and a full first
        // paint.
        h.view.repaint();
        h.view.list()->viewport()->repaint();
        const double firstPaint = timer.nsecsElapsed() / 1e6;

        std::vector<double> searches;
        // Nine queries from one letter to longer prefixes and the Korean name suffix; once sorted,
        // front, index 4 and back give min, median and max.
        for (const char* query : {"k", "m", "me", "mem", "memb", "member", "member4", "member49", "구성원"}) {
            timer.restart();
            h.view.searchField()->setText(QString::fromUtf8(query));
            searches.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(searches.begin(), searches.end());
        // Scrolling: a full viewport repaint at many positions.
        auto* bar = h.view.list()->verticalScrollBar();
        h.view.searchField()->clear();
        timer.restart();
        for (int i = 0; i < 60; ++i) {
            // 60 positions spread from 0 toward the maximum (i = 59 gives 59/60 of the range),
            // each with a synchronous viewport repaint; dividing the total by 60 gives the time
            // per frame.
            bar->setValue(bar->maximum() * i / 60);
            h.view.list()->viewport()->repaint();
        }
        const double perFrame = timer.nsecsElapsed() / 1e6 / 60;
        std::printf("members %d: first paint %.1f ms, search min %.2f / median %.2f / max %.2f ms, scroll frame %.2f ms\n",
                    count, firstPaint, searches.front(), searches[searches.size() / 2], searches.back(), perFrame);
        // Limits: first paint under 100 ms for 5,000 and under 1000 ms for 50,000; median search
        // under 16 ms, 32 ms for 50,000; each scroll frame under 16 ms.
        EXPECT_LT(firstPaint, count == 5000 ? 100.0 : 1000.0);
        EXPECT_LT(searches[searches.size() / 2], 16.0 * (count == 50000 ? 2 : 1)); // generous for debug builds
        EXPECT_LT(perFrame, 16.0);
    }
}

} // namespace
} // namespace pelimo
