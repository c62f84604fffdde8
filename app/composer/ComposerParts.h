#pragma once

#include "core/composer/ImageAttachment.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace pelimo {

class ImageLoader;

// A plain-text label at `size` points, bold or not, optionally in the secondary colour.
QLabel* sizedLabel(const QString& text, QWidget* parent, qreal size, bool bold = false, bool secondary = false);

// What is attached, and the picker and link entry while nothing is.
class AttachmentRow : public QWidget
{
    Q_OBJECT
public:
    explicit AttachmentRow(QWidget* parent = nullptr);

    void setState(const AttachmentState& state);
    // Loads a linked image's thumbnail; without one a link keeps the grey square.
    void setImageLoader(ImageLoader* loader);
    // Asked with the typed text; true when it was attached.
    void setLinkHandler(std::function<bool(const std::string&)> onLink) { onLink_ = std::move(onLink); }

    QLineEdit* linkField() const { return linkField_; }
    bool linkOpen() const;
    void setLinkOpen(bool open);
    bool linkBad() const { return linkBad_; }
    QLabel* badLinkLine() const { return badLine_; }
    QLabel* textLabel() const { return text_; }
    QToolButton* clearButton() const { return clear_; }
    QPushButton* pickButton() const { return pick_; }
    QPushButton* linkButton() const { return link_; }
    QLabel* thumbnailLabel() const { return thumb_; }
    // Whether the thumbnail shows a picture (false: the grey square).
    bool thumbnailShown() const { return thumbShown_; }
    QPushButton* retryButton() const { return retry_; }
    void submitLink();

Q_SIGNALS:
    void pickRequested();
    void clearRequested();
    // A linked image's thumbnail finished loading, or failed to.
    void linkPreviewSettled();

private:
    void update();
    void showThumbnail(const QImage& image);
    QCoro::Task<> loadLinkPreview(std::string url, quint64 generation);

    AttachmentState state_;
    std::function<bool(const std::string&)> onLink_;
    QPointer<ImageLoader> loader_;
    quint64 previewGeneration_ = 0;
    bool thumbShown_ = false;
    QImage thumbImage_;
    bool linkBad_ = false;
    QWidget* emptyBox_;
    QPushButton* pick_;
    QPushButton* link_;
    QWidget* linkEntry_;
    QLineEdit* linkField_;
    QLabel* badLine_;
    QWidget* stateBox_;
    QLabel* thumb_;
    QWidget* spinner_;
    QLabel* text_;
    QPushButton* retry_;
    QToolButton* clear_;
};

// Notice or question.
class KindSegment : public QWidget
{
    Q_OBJECT
public:
    explicit KindSegment(QWidget* parent = nullptr);
    void setKind(const std::string& kind);
    const std::string& kind() const { return kind_; }
    QToolButton* segment(int i) const { return i == 0 ? notify_ : ask_; }

Q_SIGNALS:
    void kindChanged(const std::string& kind);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void applyLook();

    std::string kind_;
    QToolButton* notify_;
    QToolButton* ask_;
};

// A small lock screen with the notification as the members will see it.
class RecipientPreview : public QWidget
{
    Q_OBJECT
public:
    explicit RecipientPreview(QWidget* parent = nullptr);

    void setContent(const std::string& channelName, const std::string& title, const std::string& body,
                    const std::optional<std::string>& jpeg, const std::vector<std::string>& choices);
    QSize sizeHint() const override { return {172, 230}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::string channel_, title_, body_;
    QImage thumb_;
    std::string thumbJpeg_;
    std::vector<std::string> choices_;
};

} // namespace pelimo
