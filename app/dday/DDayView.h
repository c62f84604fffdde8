#pragma once

#include "core/cards/CardText.h"
#include "core/dday/DDay.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QListView;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVariantAnimation;

namespace pelimo {

class ListNoticeBar;

class AppModel;
class DDayAddSheet;
class DDayListModel;
class DDayStoreModel;
class DetailNoticeView;
class ToolbarSearchField;

// The D-Day screen in the main window's detail area: a header ("디데이", the soonest upcoming
// D-Day as its subtitle, the search field and "+"), then the list (a card for the soonest upcoming
// D-Day, "예정" and "지남" with their rows), or the empty state, or the no-results view. Rows open
// the editor on a double click and offer 편집/삭제 in their context menu; deleting asks first.
//
// It presents the editor for a new D-Day, an edited one and a draft from a message, and follows
// the model's pendingDDayItemId: the D-Day is scrolled to the middle and outlined for 2 seconds,
// and the pending id is cleared (it stays while the list does not show that D-Day).
class DDayView : public QWidget {
    Q_OBJECT
public:
    static constexpr int highlightMs = 2000;

    DDayView(DDayStoreModel* store, AppModel* model, QWidget* parent = nullptr);

    // Opens the editor for a D-Day made from a message; a new-D-Day sheet that is open is closed
    // first. While an edited D-Day's sheet is open, the draft waits for it to close.
    void presentDraft(const MessageDraft& draft);
    void presentNew();
    void presentEdit(const DDay& dday);
    // Asks whether to delete the D-Day (non-blocking); "삭제" deletes it through the store.
    void confirmDelete(const DDay& dday);

    // ---- for tests and the benchmark -------------------------------------------------------------
    enum class Page { empty, noResults, list };
    Page page() const;
    QString subtitleText() const;
    ToolbarSearchField* search() const { return search_; }
    QToolButton* addButton() const { return add_; }
    QListView* list() const { return list_; }
    DDayListModel* listModel() const { return listModel_; }
    DDayAddSheet* sheet() const;
    QMessageBox* deleteDialog() const;
    const std::optional<std::string>& highlightedId() const { return highlightedId_; }
    QLabel* noticeLabel() const;
    ListNoticeBar* noticeBar() const { return notice_; }
    // The row keys in list order ("card", "header-up", "up-<ID>", "header-past", "past-<ID>").
    QStringList rowKeys() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void focusPending();
    void openSheet(DDayAddSheet* sheet);
    void showRowMenu(const QPoint& position);
    std::optional<DDay> ddayAt(const QModelIndex& index) const;

    DDayStoreModel* store_;
    QPointer<AppModel> model_;
    QString query_;

    QLabel* title_;
    QLabel* subtitle_;
    ListNoticeBar* notice_;
    ToolbarSearchField* search_;
    QToolButton* add_;
    QStackedWidget* pages_;
    QWidget* empty_;
    DetailNoticeView* noResults_;
    QListView* list_;
    DDayListModel* listModel_;

    QPointer<DDayAddSheet> sheet_;
    std::optional<MessageDraft> waitingDraft_;
    QPointer<QMessageBox> deleteDialog_;
    std::optional<std::string> highlightedId_;
    QVariantAnimation* highlightFade_;
};

} // namespace pelimo
