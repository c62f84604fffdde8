#pragma once

// What the message composer and the image intake need of the channel's console store. The console
// store implements it (an adapter over MyChannelStore: attachment/setAttachment on its field, upload
// on its image upload without preparing again, send, schedule); tests implement it over the
// stand-in service. The attachment's value type is the one of core/composer (AttachmentState,
// Prepared): there is one such type in the program.

#include "core/composer/ImageAttachment.h"
#include "core/model/ConsoleMessage.h"
#include "core/model/Timestamp.h"

#include <QObject>

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace pelimo {

struct ComposedMessage
{
    std::string kind = "notify";
    std::optional<std::string> title;
    std::string body;
    std::optional<std::vector<std::string>> choices;
    std::optional<Timestamp> expiresAt;
};

struct UploadOutcome
{
    std::optional<std::string> url;   // the stored image's address
    std::optional<std::string> error; // the text to show otherwise
};

class ComposerBackend : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The one attachment of the message being composed; setting an equal value signals nothing.
    virtual const AttachmentState& attachment() const = 0;
    virtual void setAttachment(AttachmentState state) = 0;

    // Uploads a prepared JPEG; the address, or the text to show (the service's message, else
    // "이미지를 올리지 못했습니다.", "로그인이 필요합니다." without a session).
    virtual QCoro::Task<UploadOutcome> upload(std::string jpeg) = 0;

    // Sends now to the chosen members (or all) with the attachment's address; nothing or the text
    // to show. On success the store ends the selection, resets the attachment and reloads.
    virtual QCoro::Task<std::optional<std::string>> send(ComposedMessage message) = 0;
    // Schedules; on success the store ends the selection, resets the attachment, shows the
    // "<time>에 보냅니다" toast and reloads its scheduled list before answering.
    virtual QCoro::Task<std::optional<std::string>> schedule(ComposedMessage message, Timestamp at) = 0;

    // "전체 n명", the one member's name or "<first> 외 n명".
    virtual std::string recipientsLabel() const = 0;
    virtual std::string channelName() const = 0;
    virtual std::optional<std::string> channelIcon() const = 0;
    // Forgets the members the composer was opened for.
    virtual void clearPrefill() = 0;
    virtual void showToast(const std::string& text) = 0;

Q_SIGNALS:
    void attachmentChanged();
    void channelChanged();
};

} // namespace pelimo
