/*
 * Free-text answer field that fits its fixed height to its wrapped content, from one to
 * maxVisibleLines visual lines, and turns Return into a submit request. The constructor connects
 * contentsChanged to updateHeight, so every edit fits the height again. sizeHint and
 * minimumSizeHint report the same line-based height, so layouts agree with it.
 */
#include "app/cards/ReplyTextEdit.h"

#include "app/cards/CardStyle.h"
#include "app/style/Palette.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace pelimo {

ReplyTextEdit::ReplyTextEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFont(CardStyle::font(12.5));
    setPlaceholderText(QStringLiteral("응답을 입력하세요"));
    setFrameShape(QFrame::NoFrame);
    // Tab moves focus instead of inserting a tab character.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rounded field and its accent ring while it has focus.
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1.5px solid transparent; border-radius: 10px;"
                                 " padding: 6px 10px; }"
                                 "QPlainTextEdit:focus { border-color: %2; }")
                      .arg(CardStyle::controlBackground(palette()).name(), Palette::accent().name()));
    // The vertical policy is Fixed, so only updateHeight decides the height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, &ReplyTextEdit::updateHeight);
    // Sets the one-line height before any text is typed.
    updateHeight();
}

int ReplyTextEdit::heightForLines() const
{
    // Visual lines, wrapping included, between one and four.
    int lines = 0;
    // A block that has no layout yet counts as one line. Example: two blocks, one wrapping to
    // three lines, give 4. Five lines are clamped to 4, so the height is 4 × lineSpacing + 2 ×
    // documentMargin + 16.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, maxVisibleLines);
    return lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + 16;
}

void ReplyTextEdit::updateHeight()
{
    // The scroll bar is allowed only when the document has more than maxVisibleLines blocks. This
    // counts paragraphs, not wrapped lines.
    setVerticalScrollBarPolicy(document()->blockCount() > maxVisibleLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int height = heightForLines();
    // setFixedHeight and updateGeometry run only when the height changes, so typing within one
    // line does not relayout the card.
    if (height != this->height()) {
        setFixedHeight(height);
        updateGeometry();
    }
}

QSize ReplyTextEdit::sizeHint() const
{
    return QSize(200, heightForLines());
}

QSize ReplyTextEdit::minimumSizeHint() const
{
    return QSize(60, heightForLines());
}

void ReplyTextEdit::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Return or Enter without Shift submits, also when other modifiers are held. Accepting the
    // event keeps it from reaching the parent.
    if (isReturn && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        Q_EMIT submitRequested();
        return;
    }
    if (isReturn) {
        // Shift+Return: a plain line break (QPlainTextEdit would insert a soft line separator).
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    // Every other key gets the default editing.
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace pelimo
