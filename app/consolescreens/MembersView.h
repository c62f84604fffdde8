#pragma once

#include "app/consolescreens/ConsoleActions.h"
#include "app/consolescreens/InvitationCard.h"
#include "core/model/ConsoleAccount.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace pelimo {

class AvatarImages;
class MemberDelegate;
class MemberPopover;
class MembersModel;

// The members screen: search, member count, invitation, selection mode with "send to these",
// the member list (one model-based view for any number of members) and each member's editor.
class MembersView : public QWidget {
    Q_OBJECT
public:
    MembersView(ConsoleActions* actions, AvatarImages* avatars, QWidget* parent = nullptr);

    // The store's state; each call redraws only what it names.
    void setMembers(std::vector<ConsoleSubscriber> members, bool truncated);
    void setReleaseRequests(std::vector<ReleaseRequest> requests);
    void setSelection(bool selecting, std::set<std::string> selected);
    void setChannel(std::optional<ConsoleAppDetail> channel);
    void setErrorText(const QString& text);

    // Actions of the screen (also what its controls run).
    void toggleSelecting();
    void toggle(const ConsoleSubscriber& member);
    void selectAll();
    void sendToSelected();
    void openPopover(int row);
    void openInvitation();

    MembersModel* model() const { return model_; }
    QListView* list() const { return list_; }
    QLineEdit* searchField() const { return search_; }
    QLabel* countLabel() const { return count_; }
    QLabel* selectedLabel() const { return selectedCount_; }
    QPushButton* selectButton() const { return select_; }
    QPushButton* inviteButton() const { return invite_; }
    QPushButton* sendButton() const { return send_; }
    QWidget* selectionBar() const { return selectionBar_; }
    QWidget* emptyState() const { return empty_; }
    MemberPopover* popover() const { return popover_; }
    InvitationSheet* invitation() const { return invitation_; }

private:
    void updateContent();
    void rowClicked(const QModelIndex& index, const QPoint& position);
    void showReleaseMenu(int row, const QPoint& globalPosition);
    void runRelease(ReleaseRequest request, bool approve);

    ConsoleActions* actions_;
    AvatarImages* avatars_;
    MembersModel* model_;
    MemberDelegate* delegate_;
    std::optional<ConsoleAppDetail> channel_;
    bool truncated_ = false;
    std::set<std::string> releasesInFlight_;

    QLineEdit* search_;
    QLabel* count_;
    QPushButton* invite_;
    QPushButton* select_;
    QLabel* error_;
    QStackedWidget* content_;
    QListView* list_;
    QWidget* empty_;
    QWidget* selectionBar_;
    QLabel* selectedCount_;
    QPushButton* selectAll_;
    QPushButton* send_;
    QPointer<MemberPopover> popover_;
    QPointer<InvitationSheet> invitation_;
};

// The editor of one member, opened from its row: name and note, message, removal.
class MemberPopover : public QWidget {
    Q_OBJECT
public:
    MemberPopover(ConsoleSubscriber member, ConsoleActions* actions, AvatarImages* avatars, QWidget* parent = nullptr);

    void save();
    void remove(); // after the confirmation
    void messageMember();

    const ConsoleSubscriber& member() const { return member_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* noteField() const { return note_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* removeButton() const { return remove_; }
    QLabel* errorLabel() const { return error_; }

    // Asks before removing; tests answer it.
    std::function<bool(QWidget*)> confirmRemoval;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateButtons();
    void setBusy(bool busy);
    // Ends a save or removal under way: the error shown in place (the popover stays open), or closed.
    void settle(QCoro::Task<ActionResult> running);

    ConsoleSubscriber member_;
    ConsoleActions* actions_;
    QLineEdit* name_;
    QLineEdit* note_;
    QPushButton* message_;
    QPushButton* remove_;
    QPushButton* save_;
    QLabel* error_;
    bool busy_ = false;
};

} // namespace pelimo
