#include "app/backup/BackupExportSheet.h"
#include "app/backup/BackupImportSheet.h"
#include "app/backup/BackupLists.h"
#include "app/feature/FeatureModule.h"
#include "app/feature/Navigator.h"
#include "app/model/AppModel.h"
#include "app/shell/MainWindow.h"

#include <QPointer>

namespace pelimo {

namespace {

// Backup and restore: the export and import sheets the model's backup route asks for (File ▸
// 내보내기…/가져오기…, a ".pelimo" file opened with the application). One sheet at a time: a
// request for another sheet replaces the open one; closing it clears the route.
class BackupFeature final : public FeatureModule {
public:
    void attach(FeatureContext& context) override
    {
        model_ = &context.model;
        lists_ = std::make_unique<BackupLists>(context.model, context.registry);
        context.registry.provide<BackupLists>(lists_.get());
        context.navigator.setHandler(Navigator::Route::backup, [this] { present(); });
    }

    void attachWindow(FeatureWindow& window) override { window_ = window.window; }

private:
    void present()
    {
        const auto route = model_->backupRoute();
        if (!route)
            return;
        if (sheet_) {
            if (shownRoute_ == route->id()) {
                // The same request again: the open sheet comes forward.
                sheet_->raise();
                sheet_->activateWindow();
                return;
            }
            // Another request (a file opened while a sheet is up): one sheet at a time, so the new
            // one takes the open one's place. The old one's closing must not clear the new route.
            QDialog* replaced = sheet_;
            QObject::disconnect(replaced, &QDialog::finished, model_, nullptr);
            replaced->close();
        }
        QDialog* sheet;
        if (route->kind == BackupRoute::Kind::exportBackup) {
            sheet = new BackupExportSheet(*lists_, model_->pool(), window_);
        } else {
            std::optional<QString> file;
            if (route->file)
                file = route->file->toLocalFile();
            sheet = new BackupImportSheet(*lists_, model_->pool(), file, window_);
        }
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet_ = sheet;
        shownRoute_ = route->id();
        QObject::connect(sheet, &QDialog::finished, model_, [model = model_] { model->setBackupRoute(std::nullopt); });
        sheet->show();
    }

    AppModel* model_ = nullptr;
    QWidget* window_ = nullptr;
    std::unique_ptr<BackupLists> lists_;
    QPointer<QDialog> sheet_;
    QString shownRoute_; // the identity of the route sheet_ shows
};

} // namespace

std::unique_ptr<FeatureModule> makeBackupFeature()
{
    return std::make_unique<BackupFeature>();
}

} // namespace pelimo
