#pragma once

#include <QLabel>
#include <QPointer>


#include <QCoroTask>

#include <optional>
#include <string>

namespace pelimo {

class ImageLoader;

// A sent message's image in the console: loaded from its address (never from the inbox's cache),
// a 120-high spinner area while loading, nothing at all when it cannot be loaded; a click asks the
// host to open it large.
class OperatorAttachedImage : public QLabel
{
    Q_OBJECT
public:
    OperatorAttachedImage(ImageLoader* loader, int maxWidth, std::optional<int> maxHeight, QWidget* parent = nullptr);

    // The address as the service gave it (trimmed here); none, blank or unusable shows nothing.
    void setImage(const std::optional<std::string>& image);
    const std::optional<std::string>& url() const { return url_; }
    bool loaded() const { return loaded_; }
    bool loading() const;

    static std::optional<std::string> parseURL(const std::optional<std::string>& image);

Q_SIGNALS:
    void clicked(const QString& url);
    void settled();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> load(std::string url, quint64 generation);

    QPointer<ImageLoader> loader_;
    QWidget* spinner_;
    int maxWidth_;
    std::optional<int> maxHeight_;
    std::optional<std::string> url_;
    bool loaded_ = false;
    quint64 generation_ = 0;
};

} // namespace pelimo
