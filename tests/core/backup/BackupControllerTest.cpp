/*
 * Tests the backup controller's helpers that sit between the model and a backup file: the
 * suggested file name, the user-facing text for decode errors, result counts and source platforms,
 * and building a file or snapshot from only the chosen sections. One test round-trips makeFile's
 * output through BackupCodec and BackupApply to show that a shortened title still restores. All
 * times use a UTC calendar and one fixed instant, so the expected strings do not drift.
 */
#include "core/backup/BackupController.h"

#include "core/backup/BackupApply.h"
#include "core/backup/BackupCodec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace pelimo {
namespace {

const Calendar utc = Calendar::utc();
// 2026-12-13T09:00:00Z
const Timestamp now = Timestamp{} + std::chrono::milliseconds(1'797'152'400'000);

Todo todo(std::string title)
{
    Todo made;
    made.title = std::move(title);
    made.createdAt = now;
    return made;
}

TEST(BackupController, SuggestedNameCarriesTheGregorianDay)
{
    EXPECT_EQ(BackupController::suggestedFileName(now, utc), "Pelimo-백업-2026-12-13.pelimo");
}

TEST(BackupController, DecodeErrorsReadAsTheSheetShowsThem)
{
    struct Case {
        std::exception_ptr error;
        std::string text;
    };
    // Each case pairs a thrown exception with the exact text. The last case shows that an error
    // not raised by BackupCodec keeps its own what() text, appended after a generic read-failure
    // sentence.
    const std::vector<Case> cases = {
        {std::make_exception_ptr(BackupCodec::DecodeError::unsupportedVersion(2)),
         "이 백업은 최신 버전(v2)으로 만들어졌습니다. 앱을 업데이트한 뒤 다시 시도해 주십시오."},
        {std::make_exception_ptr(BackupCodec::DecodeError::notBackupFile()), "이 파일은 Pelimo 백업이 아닙니다."},
        {std::make_exception_ptr(BackupCodec::DecodeError::tooLarge()),
         "파일이 너무 큽니다(최대 8MB). 백업 파일이 맞는지 확인해 주십시오."},
        {std::make_exception_ptr(std::runtime_error("파일이 없습니다.")), "파일을 읽지 못했습니다. 파일이 없습니다."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackupController::decodeErrorMessage(c.error), c.text);
}

TEST(BackupController, ResultSummaryNamesDeletionsOnlyWhenThereAreAny)
{
    // The four counts are added, updated, skipped and deleted, in that order. A deletion count of
    // zero drops the fourth part instead of showing it as 0.
    EXPECT_EQ(BackupController::resultSummary({3, 1, 0, 0}), "추가 3 · 갱신 1 · 건너뜀 0");
    EXPECT_EQ(BackupController::resultSummary({0, 2, 1, 4}), "추가 0 · 갱신 2 · 건너뜀 1 · 삭제 4");
}

TEST(BackupController, SourceLabels)
{
    // What this client writes, from Linux too: a computer, never "맥".
    EXPECT_EQ(BackupController::sourceText({"macos", "1.0.0"}), "컴퓨터 1.0.0");
    EXPECT_EQ(BackupController::sourceText({"ios", "3.2"}), "아이폰 3.2");
    EXPECT_EQ(BackupController::sourceText({"android", "3.2"}), "안드로이드 3.2");
    // An unknown platform is shown as given, followed by its version.
    EXPECT_EQ(BackupController::sourceText({"windows", "1"}), "windows 1");
    EXPECT_EQ(BackupController::exportDateText(std::nullopt, utc, "ko_KR"), "알 수 없음");
}

TEST(BackupController, OnlyTheChosenSectionsAreWritten)
{
    const std::vector<Todo> todos = {todo("숙제")};
    const auto made = BackupController::makeFile({nullptr, &todos, nullptr}, {BackupSectionKind::todos}, "", now, utc,
                                                 "1.0.0");
    EXPECT_FALSE(made.file.sections.ddays.has_value());
    ASSERT_TRUE(made.file.sections.todos.has_value());
    EXPECT_EQ(made.file.sections.todos->size(), 1u);
    EXPECT_FALSE(made.file.sections.subscriptions.has_value());
    EXPECT_EQ(made.file.source.platform, "macos");

    // A chosen section with nothing in it is an empty list, not an absent one.
    const auto empty = BackupController::makeFile({}, {BackupSectionKind::ddays}, "", now, utc, "1.0.0");
    ASSERT_TRUE(empty.file.sections.ddays.has_value());
    EXPECT_TRUE(empty.file.sections.ddays->empty());
}

// A title longer than a restore accepts is cut to that length, so the item survives a round trip
// (it used to be written whole and then skipped on restore).
TEST(BackupController, OverlongTitlesAreCutSoThatTheyRestore)
{
    std::string longTitle;
    // This makes 201 Hangul syllables, one past the 200-character title limit that import
    // enforces, so exactly one title gets shortened.
    for (int i = 0; i < 201; ++i)
        longTitle += "가";
    const std::vector<Todo> todos = {todo(longTitle), todo("짧은 제목")};
    const auto made = BackupController::makeFile({nullptr, &todos, nullptr}, {BackupSectionKind::todos}, "", now, utc,
                                                 "1.0.0");
    EXPECT_EQ(made.shortenedTitles, 1);

    const BackupFile restored = BackupCodec::decode(BackupCodec::encode(made.file));
    ASSERT_TRUE(restored.sections.todos.has_value());
    const auto [envelope, counts] = BackupApply::applyTodos(*restored.sections.todos, {}, {}, 1,
                                                            BackupApply::Mode::merge, now, utc, 0, {});
    EXPECT_EQ(counts.added, 2);
    EXPECT_EQ(counts.skipped, 0);
    ASSERT_EQ(envelope.items.size(), 2u);
}

TEST(BackupController, SnapshotHoldsOnlyTheChosenLists)
{
    TodoEnvelope todos;
    todos.items = {todo("a")};
    DDayEnvelope ddays;
    const auto onlySubscriptions =
        BackupController::takeSnapshot({BackupSectionKind::subscriptions}, &ddays, &todos);
    EXPECT_FALSE(onlySubscriptions.ddays.has_value());
    EXPECT_FALSE(onlySubscriptions.todos.has_value());

    const auto both = BackupController::takeSnapshot({BackupSectionKind::ddays, BackupSectionKind::todos}, &ddays, &todos);
    ASSERT_TRUE(both.todos.has_value());
    EXPECT_EQ(both.todos->items.size(), 1u);
    EXPECT_TRUE(both.ddays.has_value());
}

} // namespace
} // namespace pelimo
