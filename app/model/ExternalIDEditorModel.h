#pragma once

#include "app/common/Observed.h"
#include "core/codes/ExternalIDEditor.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <string>

class QThreadPool;

namespace pelimo {

// The application's one external-identifier editor (AppModel::idEditor): the state machine of
// core/codes on the GUI thread, its requests sent through the binder on the pool. `step` is the
// observed field the screens show: the add-code dialog's identifier panel, the settings window's
// alerts. An answer that arrives after cancel() or after a newer submission is dropped.
class ExternalIDEditorModel final : public QObject {
    Q_OBJECT
public:
    ExternalIDEditorModel(std::shared_ptr<ExternalIDBinding> binder, QThreadPool* pool, QObject* parent = nullptr);

    const ExternalIDStep& step() const { return step_.get(); }
    const std::optional<BindTarget>& target() const { return editor_.target(); }

    // Binds the identifier (as given: screens trim and check it) to the target's subscription;
    // the outcome is in step() when the task ends. confirmDuplicate is for a caller whose user has
    // already confirmed that a duplicate is fine.
    QCoro::Task<> submit(BindTarget target, std::string externalID, bool confirmDuplicate = false);
    // From confirmDuplicate: resends with the confirmation. Otherwise nothing.
    QCoro::Task<> confirmDuplicate();
    // From blockedRequired with a subscription code: asks the operator to release the identifier;
    // an accepted request marks the step releaseSent, a refused one changes nothing.
    QCoro::Task<> requestRelease();
    // Back to idle, without a target.
    void cancel();

Q_SIGNALS:
    void stepChanged();

private:
    QCoro::Task<> send(ExternalIDEditor::Attempt attempt);

    std::shared_ptr<ExternalIDBinding> binder_;
    QThreadPool* pool_;
    ExternalIDEditor editor_;
    Observed<ExternalIDStep> step_{this, &ExternalIDEditorModel::stepChanged};
};

} // namespace pelimo
