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
// 내보내기…/가져오기…, a ".pelimo" file opened with the application). One sheet at a time; closing
// it clears the route.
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
            // One sheet at a time: the open one comes forward.
            sheet_->raise();
            sheet_->activateWindow();
            return;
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
        QObject::connect(sheet, &QDialog::finished, model_, [model = model_] { model->setBackupRoute(std::nullopt); });
        sheet->show();
    }

    AppModel* model_ = nullptr;
    QWidget* window_ = nullptr;
    std::unique_ptr<BackupLists> lists_;
    QPointer<QDialog> sheet_;
};

} // namespace

std::unique_ptr<FeatureModule> makeBackupFeature()
{
    return std::make_unique<BackupFeature>();
}

} // namespace pelimo
