#pragma once

#include "core/backup/BackupSectionKind.h"

#include <QCoroTask>
#include <QDialog>

#include <functional>
#include <map>
#include <optional>
#include <set>

class QCheckBox;
class QLabel;
class QPushButton;
class QThreadPool;

namespace pelimo {

class BackupLists;

// The sheet that writes a backup: the sections to include with their counts, a warning that the
// file is not encrypted, "계속" (save panel, then the file), and what came of the last save. It
// stays open after a save; an error and an earlier saved line can show together.
//
// Before it writes the subscriptions it asks the service for the current list; when that fails it
// writes the list it last had and says so, so an unknown list is never reported as saved.
class BackupExportSheet : public QDialog {
    Q_OBJECT
public:
    // Picks where to save: the suggested file name in, the chosen path out (empty: cancelled).
    using SaveLocation = std::function<QString(const QString& suggestedName)>;

    BackupExportSheet(BackupLists& lists, QThreadPool* pool, QWidget* parent = nullptr);

    // Replaces the save panel (tests).
    void setSaveLocation(SaveLocation choose) { chooseLocation_ = std::move(choose); }

    const std::set<BackupSectionKind>& selected() const { return selected_; }
    void setSelected(BackupSectionKind kind, bool on);
    QPushButton* continueButton() const { return continue_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<QString>& savedTo() const { return savedTo_; }
    // A save is under way.
    bool busy() const { return busy_; }

    // "계속": the save panel, then the file.
    QCoro::Task<> exportBackup();

Q_SIGNALS:
    void finishedSaving();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshCounts();
    void refreshLines();

    BackupLists& lists_;
    QThreadPool* pool_;
    SaveLocation chooseLocation_;
    std::set<BackupSectionKind> selected_;
    std::map<BackupSectionKind, QCheckBox*> toggles_;
    std::map<BackupSectionKind, QLabel*> counts_;
    QLabel* error_;
    QLabel* saved_;
    QLabel* notice_;
    QPushButton* continue_;
    std::optional<QString> errorMessage_;
    std::optional<QString> savedTo_;
    std::optional<QString> noticeText_;
    bool busy_ = false;
};

} // namespace pelimo
