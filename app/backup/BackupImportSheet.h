#pragma once

#include "core/backup/BackupApply.h"
#include "core/backup/BackupController.h"
#include "core/backup/BackupFormat.h"
#include "core/backup/BackupSubscriptionImport.h"

#include <QCoroTask>
#include <QDialog>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QThreadPool;
class QVBoxLayout;

namespace pelimo {

class BackupLists;

// The sheet that restores a backup: it reads the chosen file off the GUI thread, previews it (the
// file, when and where it was made, what each section holds, the channels it lists), applies the
// chosen D-Day and to-do sections to the lists here by merging or replacing, subscribes this
// device again to the listed channels, and shows one result line per section and one row per
// channel, with the actions that settle a channel (an identifier, subscribing anyway, a release
// request). An import that changed the lists can be undone once.
//
// A replace that would remove or overwrite items here asks first. Only the newest file load
// writes the sheet; the subscription run can be cancelled; each channel row sends one request
// at a time.
class BackupImportSheet : public QDialog {
    Q_OBJECT
public:
    enum class Stage { review, running, done };

    // One channel of the file, after the run and the user's actions on it.
    struct SubRow {
        std::string id;
        std::string name;
        SubscriptionImportOutcome outcome = SubscriptionImportOutcome::failed;
        std::string code;
        std::optional<std::string> externalId;
        bool usedSettingsID = false;
        std::optional<std::string> releaseNotice;
    };

    // At most this many channels of one file are subscribed.
    static constexpr std::size_t maxSubscriptions = 500;

    // Picks a file to open; empty: cancelled.
    using OpenLocation = std::function<QString()>;

    BackupImportSheet(BackupLists& lists, QThreadPool* pool, std::optional<QString> preselected,
                      QWidget* parent = nullptr);
    ~BackupImportSheet() override;

    void setOpenLocation(OpenLocation choose) { chooseLocation_ = std::move(choose); }

    Stage stage() const { return stage_; }
    const std::optional<BackupFile>& file() const { return file_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::set<BackupSectionKind>& selected() const { return selected_; }
    void setSelected(BackupSectionKind kind, bool on);
    BackupApply::Mode mode() const { return mode_; }
    void setMode(BackupApply::Mode mode);
    const std::vector<BackupController::SectionResult>& results() const { return results_; }
    const std::vector<SubRow>& subRows() const { return subRows_; }
    bool canUndo() const;
    bool undone() const { return undone_; }

    // The file picker, then the file it gives.
    void chooseFile();
    QCoro::Task<> loadChosenFile(QString path);
    // "가져오기": asks first when a replace would remove or overwrite items here.
    void startImport();
    // Applies the chosen sections (after the confirmation, when one was needed).
    void applySections();
    void undo();
    void chooseAnotherFile();
    // Stops the subscription run before its next channel.
    void cancelSubscriptions();

    // Row actions (rows are addressed by index).
    void toggleIDEntry(std::size_t row);
    void submitID(std::size_t row, const QString& typed);
    void subscribeAnyway(std::size_t row);
    void requestRelease(std::size_t row, const QString& typed);
    std::optional<std::size_t> editingRow() const { return editingRow_; }
    bool rowBusy(std::size_t row) const { return busyRows_.contains(row); }

    // The confirmation of a replace: the number of items it deletes here (tests answer it).
    using Confirm = std::function<bool(std::int64_t deleted)>;
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }

Q_SIGNALS:
    void stageChanged();
    void fileChanged();
    void rowsChanged();

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void adoptFile(BackupFile file, const QString& path);
    QCoro::Task<> importSubscriptions(std::vector<BackupSubscription> entries);
    QCoro::Task<> retry(std::size_t row, std::optional<std::string> externalId, bool confirm, bool saveAsDefault);
    QCoro::Task<> sendRelease(std::size_t row, std::string externalId);
    void setStage(Stage stage);
    void refresh();
    void rebuildRows();
    // Why the list of a section could not be saved; none when it was (or it is not a list).
    std::optional<std::string> saveFailure(BackupSectionKind section) const;
    QWidget* makeRow(std::size_t index);

    BackupLists& lists_;
    QThreadPool* pool_;
    std::optional<QString> preselected_;
    OpenLocation chooseLocation_;
    Confirm confirm_;
    bool appeared_ = false;

    Stage stage_ = Stage::review;
    std::optional<BackupFile> file_;
    QString fileName_;
    std::optional<QString> errorMessage_;
    std::set<BackupSectionKind> selected_;
    BackupApply::Mode mode_ = BackupApply::Mode::merge;
    std::vector<BackupController::SectionResult> results_;
    std::vector<SubRow> subRows_;
    std::optional<std::pair<int, int>> subProgress_;
    std::optional<BackupController::Snapshot> snapshot_;
    bool undone_ = false;
    bool subscriptionsCut_ = false;
    bool subscriptionsStopped_ = false;
    std::optional<std::size_t> editingRow_;
    QString idInput_;
    std::set<std::size_t> busyRows_;
    quint64 loadGeneration_ = 0;
    quint64 runGeneration_ = 0;
    std::shared_ptr<std::atomic_bool> runCancelled_;

    QLabel* subtitle_;
    QStackedWidget* stages_;
    QWidget* emptyPage_;
    QLabel* emptyIcon_;
    QLabel* emptyText_;
    QWidget* reviewPage_;
    std::map<BackupSectionKind, QCheckBox*> toggles_;
    std::map<BackupSectionKind, QLabel*> counts_;
    QPushButton* mergeButton_;
    QPushButton* replaceButton_;
    QLabel* modeNote_;
    QLabel* channelList_;
    QWidget* runningPage_;
    QProgressBar* progress_;
    QLabel* progressText_;
    QWidget* donePage_;
    QVBoxLayout* resultsColumn_;
    QPushButton* cancelButton_;
    QPushButton* importButton_;
    QPushButton* anotherButton_;
    QPushButton* finishButton_;
};

} // namespace pelimo
