#pragma once

#include "core/model/Json.h"
#include "core/model/Timestamp.h"
#include "core/threads/ThreadCard.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

// What an image-viewer window shows: one message's image.
struct MessageImageRequest
{
    std::string messageId;
    // The full image's address; absent when the message has none the viewer may load.
    std::optional<std::string> url;
    std::string channel;
    std::optional<std::string> title;
    Timestamp date{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("messageId", &MessageImageRequest::messageId),
            coding::field("url", &MessageImageRequest::url),
            coding::field("channel", &MessageImageRequest::channel),
            coding::field("title", &MessageImageRequest::title),
            coding::field("date", &MessageImageRequest::date),
        };
    }
};

// The request for a message's image, as the inline image opens it: the url is the message's
// image address when that is non-empty and loadable (isAllowedImageAddress), else absent. The
// viewer looks into the image cache itself, so a cached image opens without a url too.
MessageImageRequest makeImageRequest(std::string messageId, const std::optional<std::string> &image,
                                     std::string channel, std::optional<std::string> title, Timestamp date);

// One image the viewer can step to.
struct ViewerImage
{
    std::string messageId;
    std::optional<std::string> remote; // the message's image address as received
    std::optional<std::string> title;
    Timestamp date{};                  // the message's createdAt
    std::string channel;               // the channel the message came from

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("messageId", &ViewerImage::messageId),
            coding::field("remote", &ViewerImage::remote),
            coding::field("title", &ViewerImage::title),
            coding::field("date", &ViewerImage::date),
            coding::field("channel", &ViewerImage::channel),
        };
    }
};

namespace ViewerImageList {

// One entry per card whose root carries a non-empty image address, in card order. Only roots are
// looked at, as the cards show only their root's image.
std::vector<ViewerImage> buildList(const std::vector<ThreadCard> &cards);

// The position of the first image of that message; none when it is not in the list.
std::optional<std::size_t> findIndex(std::string_view messageId, const std::vector<ViewerImage> &images);

// index + delta when that lies in [0, count), else none.
std::optional<std::size_t> stepIndex(std::size_t index, long delta, std::size_t count);

} // namespace ViewerImageList

// Where an image-viewer window stands: its request, the images it can step through and a load
// generation. The window owns one on the GUI thread.
//
// A load of the image (cache file, then download) notes loadGeneration() when it starts and
// writes its result only while isCurrent() still says so: stepping starts a new generation, so a
// late answer for an image the user has left is dropped.
class ImageViewerNavigator
{
public:
    explicit ImageViewerNavigator(MessageImageRequest request);

    const MessageImageRequest &request() const { return m_request; }
    const std::vector<ViewerImage> &images() const { return m_images; }
    std::size_t index() const { return m_index; }

    // Takes the images of the feed on screen, once: when the request's message is among them,
    // the viewer steps through them from its position. When it is not (the feed has changed to
    // another channel, or has not loaded yet), the image stands alone, without neighbours from
    // elsewhere, and a later call with the feed's next state may still find it.
    void loadSiblings(const std::vector<ThreadCard> &feedCards);
    bool siblingsLoaded() const { return m_siblingsLoaded; }

    bool canStep(long delta) const;
    // Moves to the neighbouring image and makes it the request (its own channel, title and date),
    // starting a new load generation. False, changing nothing, when there is none.
    bool step(long delta);

    std::uint64_t loadGeneration() const { return m_generation; }
    bool isCurrent(std::uint64_t generation) const { return generation == m_generation; }

private:
    MessageImageRequest m_request;
    std::vector<ViewerImage> m_images;
    std::size_t m_index = 0;
    bool m_siblingsLoaded = false;
    std::uint64_t m_generation = 0;
};

} // namespace pelimo
