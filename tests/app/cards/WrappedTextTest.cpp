#include "app/cards/WrappedText.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

TEST(WrappedText, MeasuresWrapsAndSelectsItsText)
{
    WrappedText text(QStringLiteral("첫째 줄입니다\n둘째 줄은 조금 더 길게 씁니다 https://example.com/") + QString(80, u'a'), nullptr);
    const int lineHeight = text.fontMetrics().height();
    const int natural = text.naturalWidth();
    // Two paragraphs on their own lines when nothing wraps; narrower makes more lines, never
    // wider than asked (the long word wraps anywhere).
    EXPECT_GE(text.heightForWidth(natural), 2 * lineHeight - 2);
    EXPECT_LT(text.heightForWidth(natural), 3 * lineHeight);
    EXPECT_GT(text.heightForWidth(120), text.heightForWidth(natural));
    EXPECT_EQ(text.heightForWidth(120), text.heightForWidth(120));
    EXPECT_LE(text.minimumSizeHint().width(), lineHeight);
    // Another text is measured anew.
    text.setText(QStringLiteral("짧은 글"));
    EXPECT_LT(text.naturalWidth(), natural);
    EXPECT_LT(text.heightForWidth(120), 2 * lineHeight);

    // Dragging over it selects, plain text as shown, nothing when not selectable.
    text.resize(300, text.heightForWidth(300));
    text.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&text));
    const int middle = text.height() / 2;
    QTest::mousePress(&text, Qt::LeftButton, {}, QPoint(0, middle));
    QTest::mouseMove(&text, QPoint(text.naturalWidth() + 5, middle));
    QTest::mouseRelease(&text, Qt::LeftButton, {}, QPoint(text.naturalWidth() + 5, middle));
    EXPECT_TRUE(text.selectedText().isEmpty());
    text.setSelectable(true);
    QTest::mousePress(&text, Qt::LeftButton, {}, QPoint(0, middle));
    QMouseEvent move(QEvent::MouseMove, QPointF(text.naturalWidth() + 5, middle), text.mapToGlobal(QPointF(text.naturalWidth() + 5, middle)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&text, &move);
    QTest::mouseRelease(&text, Qt::LeftButton, {}, QPoint(text.naturalWidth() + 5, middle));
    EXPECT_EQ(text.selectedText(), QStringLiteral("짧은 글"));
    // A new text drops the selection.
    text.setText(QStringLiteral("다른 글"));
    EXPECT_TRUE(text.selectedText().isEmpty());
}

} // namespace
} // namespace pelimo
