#pragma once

#include "core/composer/ImageAttachment.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>

class QMimeData;
class QThreadPool;

namespace pelimo {

class ComposerBackend;
class ImageCodec;

// Takes an image into the composer: reads it (the size checked before anything is read), prepares
// the JPEG and uploads it, all off the GUI thread, writing each step into the backend's
// attachment. The newest intake wins: a pick, paste, drop, link or clear supersedes every intake
// still running, whose later results are dropped.
class ImageIntake : public QObject
{
    Q_OBJECT
public:
    static constexpr std::string_view pastedName = "붙여넣은 이미지";
    static constexpr std::string_view droppedName = "끌어다 놓은 이미지";
    static constexpr std::string_view unreadableText = ImageAttachment::refusalText(ImageAttachment::Refusal::unreadable);
    static constexpr std::string_view tooLargeText = "이미지가 너무 큽니다. 40MB 이하의 이미지를 골라 주세요.";

    ImageIntake(ComposerBackend* backend, std::shared_ptr<const ImageCodec> codec, QThreadPool* pool,
                QObject* parent = nullptr);

    // A file picked or dropped; its file name is shown.
    void takeFile(const QString& path, const QString& displayName = {});
    // Encoded image bytes (a paste or a drop).
    void takeBytes(QByteArray bytes, const QString& displayName);
    // A decoded image (the clipboard's or a drop's), encoded as PNG off the GUI thread.
    void takeImage(QImage image, const QString& displayName);
    // The first usable image of a paste or drop: PNG bytes, other image bytes, a decoded image, or
    // the first local file. False when there is none.
    bool takeMime(const QMimeData* mime, const QString& displayName);
    static bool hasUsableImage(const QMimeData* mime);

    // A link attached or the attachment cleared: running intakes no longer write.
    void supersede() { ++generation_; }
    std::uint64_t generation() const { return generation_; }
    int running() const { return running_; }

Q_SIGNALS:
    // An intake ended (written, dropped as superseded, or failed).
    void settled();

private:
    struct Loaded
    {
        std::optional<Prepared> prepared;
        std::string error; // set when nothing was prepared

        static Loaded from(ImageAttachment::Preparation preparation);
    };
    QCoro::Task<> run(std::function<Loaded()> load);

    QPointer<ComposerBackend> backend_;
    std::shared_ptr<const ImageCodec> codec_;
    QThreadPool* pool_;
    std::uint64_t generation_ = 0;
    int running_ = 0;
};

} // namespace pelimo
