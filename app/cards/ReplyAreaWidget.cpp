/*
 * Builds and keeps up to date the reply controls under one message, following a ReplyAreaPlan.
 * apply() records the plan and the busy flag. It rebuilds the child widgets only when the plan or
 * the deadline hint differs from what was last built, then refreshes the enabled state and the
 * shared view state. The typed text and the reply note live in the shared CardViewState rather
 * than in the widgets, so they outlast rebuilds. Clicks and submissions leave only as signals
 * carrying the message id; nothing is sent from here.
 */
#include "app/cards/ReplyAreaWidget.h"
#include "core/cards/CardText.h"

#include "app/style/SymbolIcons.h"
#include "app/cards/CardStyle.h"
#include "app/common/LayoutItems.h"
#include "app/common/QtText.h"
#include "app/cards/CardViewState.h"
#include "app/cards/ChoicePill.h"
#include "app/cards/FlowLayout.h"
#include "app/cards/ReplyTextEdit.h"
#include "app/style/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelimo {

namespace {

QWidget* symbolLine(std::string_view symbol, qreal symbolSize, const QString& text, qreal size, QFont::Weight weight,
                    const QColor& color, int gap, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    auto* icon = new QLabel(line);
    icon->setTextFormat(Qt::PlainText);
    // Drawn at the line's device pixel ratio, so the symbol stays sharp on high-density screens.
    icon->setPixmap(SymbolIcons::pixmap(symbol, qRound(symbolSize), color, line->devicePixelRatioF()));
    layout->addWidget(icon);
    layout->addWidget(CardStyle::plainLabel(text, size, weight, color, line, true));
    // The stretch keeps the icon and text together at the leading edge.
    layout->addStretch();
    return line;
}

// The answer box of a free-text answer: "내 응답" and the answer on the control background, with a
// green bar at its leading edge.
class AnswerBox : public QWidget {
public:
    AnswerBox(const QString& answer, QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 8, 12, 8);
        layout->setSpacing(2);
        const QColor secondary = CardStyle::secondary(palette());
        layout->addWidget(CardStyle::plainLabel(QStringLiteral("내 응답"), 10, QFont::Bold, secondary, this, true));
        layout->addWidget(CardStyle::plainLabel(answer, 12, QFont::Normal, secondary, this, true));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(box, CardStyle::controlBackground(palette()));
        // Clipping to the rounded box makes the 3-pixel bar follow the box's left corners.
        painter.setClipPath(box);
        painter.fillRect(QRectF(0, 0, 3, height()), CardStyle::withOpacity(Palette::success(), 0.55));
    }
};

} // namespace

// ---- ChoiceRowWidget -------------------------------------------------------------------------

ChoiceRowWidget::ChoiceRowWidget(const ChoiceRowPlan& plan, QWidget* parent)
    : QWidget(parent)
    , plan_(plan)
{
    // Compact rows use tighter spacing, 6 instead of 8, both between pills and between wrapped
    // lines.
    const qreal spacing = plan.mini ? 6 : 8;
    auto* layout = new FlowLayout(spacing, spacing, this);
    for (const std::string& choice : plan.choices) {
        // The pill shows the choice made safe to display; the answer sent is the choice itself.
        const QString text = QString::fromStdString(choice);
        auto* pill = new ChoicePill(shownText(choice), ReplyArea::isPillSelected(choice, plan.selected), plan.mini, this);
        pill->setDimmed(ReplyArea::pillOpacity(choice, plan.selected));
        connect(pill, &QAbstractButton::clicked, this, [this, text] {
            // Checked again at the moment of the click: a reply may have started meanwhile.
            if (plan_.enabled && !busy_)
                Q_EMIT choiceClicked(QString::fromStdString(plan_.messageId), text);
        });
        layout->addWidget(pill);
        pills_.append(pill);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Applies the plan's initial enabled state and dimming to every pill.
    setBusy(false);
}

void ChoiceRowWidget::setBusy(bool busy)
{
    busy_ = busy;
    // Faded through the pills' own colours: no graphics effect inside the card.
    const qreal row = ReplyArea::rowOpacity(busy);
    for (ChoicePill* pill : pills_) {
        pill->setEnabled(plan_.enabled && !busy);
        // Each pill's own opacity is multiplied by the row's busy factor, so busy fades all pills
        // together while keeping their differences.
        pill->setDimmed(ReplyArea::pillOpacity(pill->text().toStdString(), plan_.selected) * row);
    }
}

// ---- ReplyAreaWidget -------------------------------------------------------------------------

ReplyAreaWidget::ReplyAreaWidget(std::shared_ptr<CardViewState> state, QWidget* parent)
    : QWidget(parent)
    , state_(std::move(state))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    // Hidden until apply() brings a plan other than nothing.
    setVisible(false);
}

void ReplyAreaWidget::apply(const ReplyAreaPlan& plan, bool busy, const QString& deadlineHint)
{
    busy_ = busy;
    plan_ = plan;
    // Reusing the existing widgets when nothing changed keeps the same text edit, so focus and
    // cursor survive busy or note updates.
    if (!builtPlan_ || *builtPlan_ != plan || deadlineHint_ != deadlineHint)
        rebuild(deadlineHint);
    updateBusy();
    refreshFromState();
}

void ReplyAreaWidget::rebuild(const QString& deadlineHint)
{
    builtPlan_ = plan_;
    deadlineHint_ = deadlineHint;
    // Cleared before the layout is emptied, so that no member still points at a control of the
    // previous plan.
    choiceRow_ = nullptr;
    textEdit_ = nullptr;
    sendButton_ = nullptr;
    note_ = nullptr;
    QLayout* layout = this->layout();
    clearLayout(*layout);

    const QColor secondary = CardStyle::secondary(palette());
    switch (plan_.kind) {
    case ReplyAreaPlan::Kind::nothing:
        break;
    case ReplyAreaPlan::Kind::expired:
        layout->addWidget(CardStyle::plainLabel(QStringLiteral("응답 기간이 만료되었습니다."), 12, QFont::Normal, secondary, this, true));
        break;
    case ReplyAreaPlan::Kind::answered:
        layout->addWidget(makeAnsweredView());
        break;
    case ReplyAreaPlan::Kind::choices: {
        choiceRow_ = new ChoiceRowWidget(*plan_.choiceRow, this);
        // Only the live choice row is forwarded; the row built for an answered message has no
        // connection, so its pills emit to nobody here.
        connect(choiceRow_, &ChoiceRowWidget::choiceClicked, this, &ReplyAreaWidget::choiceClicked);
        layout->addWidget(choiceRow_);
        // A failed choice send says so here too; otherwise the user would see nothing happen.
        note_ = makeNoteLabel();
        layout->addWidget(note_);
        break;
    }
    case ReplyAreaPlan::Kind::freeText:
        layout->addWidget(makeFreeTextBlock(deadlineHint));
        break;
    case ReplyAreaPlan::Kind::waiting:
        layout->addWidget(symbolLine("clock", 10, QStringLiteral("새 메시지가 오면 알려드리겠습니다"), 11, QFont::Normal,
                                     secondary, 5, this));
        break;
    }
    // In Qt, children added to an already visible widget stay hidden until shown explicitly.
    showAddedChildren(*this);
    setVisible(plan_.kind != ReplyAreaPlan::Kind::nothing);
}

QWidget* ReplyAreaWidget::makeAnsweredView()
{
    auto* view = new QWidget(this);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    if (plan_.choiceRow) {
        choiceRow_ = new ChoiceRowWidget(*plan_.choiceRow, view);
        layout->addWidget(choiceRow_);
    } else if (plan_.answerBox) {
        layout->addWidget(new AnswerBox(QString::fromStdString(CardText::wrappableText(*plan_.answerBox)), view));
    }
    layout->addWidget(symbolLine("checkmark.circle.fill", 12, QStringLiteral("응답 완료"), 12, QFont::Bold,
                                 Palette::success(), 4, view));
    note_ = makeNoteLabel();
    layout->addWidget(note_);
    return view;
}

QWidget* ReplyAreaWidget::makeFreeTextBlock(const QString& deadlineHint)
{
    auto* block = new QWidget(this);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    textEdit_ = new ReplyTextEdit(block);
    // Starts from the shared state, so text typed before a rebuild reappears.
    textEdit_->setPlainText(state_->replyText);
    // The starting height is captured and updated in place. heightChanged is emitted only when the
    // edit actually changes size, for example when it grows from one line to two, not on every
    // keystroke.
    connect(textEdit_, &QPlainTextEdit::textChanged, this, [this, height = textEdit_->height()]() mutable {
        state_->replyText = textEdit_->toPlainText();
        updateSendButton();
        if (textEdit_->height() != height) {
            height = textEdit_->height();
            Q_EMIT heightChanged();
        }
    });
    // Both the edit's own submit request and the send button emit the same signal with this
    // message's id.
    connect(textEdit_, &ReplyTextEdit::submitRequested, this,
            [this] { Q_EMIT textSubmitted(QString::fromStdString(plan_.messageId)); });
    // Bottom alignment keeps the send button level with the last line as the edit grows.
    row->addWidget(textEdit_, 1, Qt::AlignBottom);

    sendButton_ = new QPushButton(block);
    sendButton_->setFlat(true);
    sendButton_->setCursor(Qt::PointingHandCursor);
    sendButton_->setFont(CardStyle::font(12.5, QFont::DemiBold));
    sendButton_->setObjectName(QStringLiteral("sendButton"));
    connect(sendButton_, &QPushButton::clicked, this,
            [this] { Q_EMIT textSubmitted(QString::fromStdString(plan_.messageId)); });
    row->addWidget(sendButton_, 0, Qt::AlignBottom);
    layout->addLayout(row);

    note_ = makeNoteLabel();
    layout->addWidget(note_);
    layout->addWidget(CardStyle::plainLabel(deadlineHint, 10.5, QFont::Normal, CardStyle::secondary(palette()), block, true));
    return block;
}

QLabel* ReplyAreaWidget::makeNoteLabel()
{
    QLabel* label = CardStyle::plainLabel(QString(), 11, QFont::Normal, CardStyle::secondary(palette()), this, true);
    // Stays hidden until refreshFromState finds a note in the shared state.
    label->setVisible(false);
    return label;
}

void ReplyAreaWidget::refreshFromState()
{
    if (note_) {
        note_->setText(state_->replyNote.value_or(QString()));
        note_->setVisible(state_->replyNote.has_value());
    }
    // Compared first, because setPlainText would reset the cursor and fire textChanged again.
    if (textEdit_ && textEdit_->toPlainText() != state_->replyText)
        textEdit_->setPlainText(state_->replyText);
    // Runs even when no text edit exists; updateSendButton returns at once without a send button.
    updateSendButton();
}

void ReplyAreaWidget::updateBusy()
{
    if (choiceRow_)
        choiceRow_->setBusy(busy_);
    if (textEdit_)
        textEdit_->setEnabled(!busy_);
    updateSendButton();
}

void ReplyAreaWidget::updateSendButton()
{
    if (!sendButton_)
        return;
    // Reads the shared text rather than the edit, so the button reflects the same text that is
    // stored.
    const std::string typed = state_->replyText.toStdString();
    sendButton_->setText(QString::fromStdString(ReplyArea::sendButtonText(busy_)));
    sendButton_->setEnabled(ReplyArea::canSendText(typed, busy_));
    // Faded through its colours, not a graphics effect: an effect inside the card's drawing lost
    // the button as soon as the text changed.
    const qreal opacity = ReplyArea::sendButtonOpacity(typed);
    // The style sheet is rebuilt only when the opacity changes, not on every keystroke. The empty
    // check covers the first call: an unset property reads as 0, so an opacity of 0 would
    // otherwise never be applied.
    if (sendButton_->property("pelimoOpacity").toReal() != opacity || sendButton_->styleSheet().isEmpty()) {
        sendButton_->setProperty("pelimoOpacity", opacity);
        sendButton_->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 10px; padding: 8px 14px; }")
                .arg(CardStyle::withOpacity(Palette::ink(), opacity).name(QColor::HexArgb),
                     CardStyle::withOpacity(Palette::accent(), opacity).name(QColor::HexArgb)));
    }
}

} // namespace pelimo
