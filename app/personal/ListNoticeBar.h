#pragma once

#include "app/personal/PersonalListHost.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace pelimo {

// The strip above a personal list (D-Days, to-dos) that says what is wrong with where the list is
// kept (ListNotice), with the button "이전 버전으로 복원" when the previous version can be restored.
// Hidden while there is nothing to say.
class ListNoticeBar : public QWidget {
    Q_OBJECT
public:
    // `objectName` names the text label for tests and accessibility ("todoNotice").
    ListNoticeBar(const QString& objectName, QWidget* parent = nullptr);

    void showNotice(const std::optional<ListNotice>& notice);

    QLabel* label() const { return label_; }
    QPushButton* restoreButton() const { return restore_; }

Q_SIGNALS:
    void restoreRequested();

private:
    QLabel* label_;
    QPushButton* restore_;
};

} // namespace pelimo
