#include "app/common/ElidedLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// A long name beside a button in a narrow row: the button keeps its place and its width, the name
// is cut with "…" and keeps its whole text; a short one is shown whole.
TEST(ElidedLabel, ALongNameGivesWayToItsNeighbours)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    const QString longName = QStringLiteral("아주 긴 이름을 가진 채널입니다 — 3학년 2반 학부모 모임과 방과후 교실 안내를 함께 전하는 곳");
    auto* name = new ElidedLabel(longName, &row);
    auto* button = new QPushButton(QStringLiteral("해지"), &row);
    layout->addWidget(name, 1);
    layout->addWidget(button);
    row.resize(240, 40);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    EXPECT_LE(row.minimumSizeHint().width(), 240);
    EXPECT_GE(button->width(), button->sizeHint().width());
    EXPECT_LE(button->geometry().right(), row.width());
    EXPECT_TRUE(name->elided());
    EXPECT_EQ(name->text(), longName);

    name->setText(QStringLiteral("짧은 이름"));
    QTest::qWait(10);
    EXPECT_FALSE(name->elided());
}

} // namespace
} // namespace pelimo
