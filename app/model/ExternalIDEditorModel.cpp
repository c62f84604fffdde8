/*
 * Drives the editor state machine from the GUI thread. The editor builds each request, the binder
 * runs it on the thread pool, and the answer goes back to the editor, whose step is then copied
 * into the observed step_. The QPointer guards end a coroutine that resumes after the model has
 * been destroyed.
 */
#include "app/model/ExternalIDEditorModel.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace pelimo {

ExternalIDEditorModel::ExternalIDEditorModel(std::shared_ptr<ExternalIDBinding> binder, QThreadPool* pool, QObject* parent)
    : QObject(parent)
    , binder_(std::move(binder))
    , pool_(pool)
{
}

QCoro::Task<> ExternalIDEditorModel::submit(BindTarget target, std::string externalID, bool confirmDuplicate)
{
    auto sending = send(editor_.submit(std::move(target), std::move(externalID), confirmDuplicate));
    co_await sending;
}

QCoro::Task<> ExternalIDEditorModel::confirmDuplicate()
{
    const auto attempt = editor_.confirmDuplicate();
    if (!attempt)
        co_return;
    auto sending = send(*attempt);
    co_await sending;
}

QCoro::Task<> ExternalIDEditorModel::send(ExternalIDEditor::Attempt attempt)
{
    // Publishes the step that submit or confirmDuplicate has just set, before any answer arrives.
    step_.set(editor_.step());
    QPointer<ExternalIDEditorModel> self(this);
    // The lambda captures its own copy of the shared binder and of the attempt, so the pool task
    // keeps both alive if the model goes away meanwhile.
    auto answering = QtConcurrent::run(pool_, [binder = binder_, attempt] { return ExternalIDEditor::run(*binder, attempt); });
    const SubmitIDOutcome outcome = co_await answering;
    if (!self)
        co_return;
    // complete() decides whether this answer still belongs to the current attempt, and only then
    // is the step republished.
    if (editor_.complete(attempt, outcome))
        step_.set(editor_.step());
}

QCoro::Task<> ExternalIDEditorModel::requestRelease()
{
    const auto release = editor_.requestRelease();
    if (!release)
        co_return;
    QPointer<ExternalIDEditorModel> self(this);
    auto answering = QtConcurrent::run(pool_, [binder = binder_, release = *release] { return ExternalIDEditor::run(*binder, release); });
    const bool accepted = co_await answering;
    if (!self)
        co_return;
    if (editor_.complete(*release, accepted))
        step_.set(editor_.step());
}

void ExternalIDEditorModel::cancel()
{
    editor_.cancel();
    step_.set(editor_.step());
}

} // namespace pelimo
