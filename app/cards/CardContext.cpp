/*
 * Holds the services and flags the cards of one feed share. It filters which links may be opened,
 * and it turns draft requests into drafts with fresh ids that are sent out as signals.
 */
#include "app/cards/CardContext.h"

#include <QDesktopServices>
#include <QUuid>

namespace pelimo {

CardContext::CardContext(ReplyController* replies, ImageLoader* images, QObject* parent)
    : QObject(parent)
    , replies_(replies)
    , images_(images)
    , openUrl_([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

CardContext* CardContext::create(ReplyController* replies, ImageLoader::Setup images, QObject* parent)
{
    // The loader starts with no parent and is then parented to the context, so it is deleted with
    // the context.
    auto* loader = new ImageLoader(std::move(images));
    auto* context = new CardContext(replies, loader, parent);
    loader->setParent(context);
    return context;
}

bool CardContext::openUrl(const QUrl& url) const
{
    // Checked here as well as in the card: a local file or program must never be opened.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return false;
    // An empty opener also yields false.
    return openUrl_ && openUrl_(url);
}

void CardContext::requestDDayDraft(const InboxItem& root)
{
    // Each call makes a new brace-less UUID as the draft's id, so two requests for the same root
    // give two distinct drafts.
    Q_EMIT ddayDraftRequested(CardText::makeDraft(root, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()));
}

void CardContext::requestTodoDraft(const InboxItem& root)
{
    Q_EMIT todoDraftRequested(CardText::makeDraft(root, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()));
}

} // namespace pelimo
