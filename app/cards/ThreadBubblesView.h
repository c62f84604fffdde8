#pragma once

#include "core/cards/ThreadBubbles.h"
#include "core/threads/ThreadCard.h"

#include <QWidget>

class QAbstractButton;

namespace pelimo {

class ChoiceRowWidget;

// The chat bubbles of a thread inside its card: the operator's follow-ups on the left (with the
// receiver's answered choices as small pills), the receiver's answers on the right with "전달됨" or
// "읽음", day labels, the fold control from four bubble turns on and the closing note. It holds no
// state: the card owns the expanded flag and hands it in; the fold control asks to toggle it.
class ThreadBubblesView : public QWidget {
    Q_OBJECT
public:
    explicit ThreadBubblesView(QWidget* parent = nullptr);

    void setCard(const ThreadCard& card, bool expanded, bool busy);

    const ThreadBubblesPlan& plan() const { return plan_; }
    QAbstractButton* foldButton() const { return foldButton_; }

Q_SIGNALS:
    void expandedToggled();

private:
    void rebuild(bool busy);

    ThreadBubblesPlan plan_;
    bool expanded_ = false;
    bool built_ = false;
    QAbstractButton* foldButton_ = nullptr;
    QList<ChoiceRowWidget*> miniRows_;
};

} // namespace pelimo
