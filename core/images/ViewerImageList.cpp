/*
 * Builds the list of images a viewer window can step through, and tracks where the window stands
 * in it. buildList turns feed cards into ViewerImage entries, findIndex locates the requested
 * message among them, and stepIndex bounds every move. The navigator starts with its own image
 * alone and swaps in the feed's list once loadSiblings finds the message there. Each step rebuilds
 * the request through makeImageRequest and bumps the load generation, so loads started for an
 * image the user has left are dropped.
 */
#include "core/images/ViewerImageList.h"

#include "core/images/ImageAddress.h"

namespace pelimo {

MessageImageRequest makeImageRequest(std::string messageId, const std::optional<std::string> &image,
                                     std::string channel, std::optional<std::string> title, Timestamp date)
{
    MessageImageRequest request;
    request.messageId = std::move(messageId);
    // An empty or disallowed address leaves url absent rather than empty, so the viewer relies on
    // its cache alone.
    if (image && !image->empty() && isAllowedImageAddress(*image))
        request.url = *image;
    request.channel = std::move(channel);
    request.title = std::move(title);
    request.date = date;
    return request;
}

namespace ViewerImageList {

std::vector<ViewerImage> buildList(const std::vector<ThreadCard> &cards)
{
    std::vector<ViewerImage> images;
    for (const ThreadCard &card : cards) {
        const InboxItem &root = card.root;
        if (!root.image || root.image->empty())
            continue;
        // The entry keeps the raw address; isAllowedImageAddress filters it only when step turns
        // the entry into a request.
        images.push_back({root.messageId, root.image, root.title, root.createdAt, root.application.name});
    }
    return images;
}

std::optional<std::size_t> findIndex(std::string_view messageId, const std::vector<ViewerImage> &images)
{
    // Linear scan where the first match wins, so a message listed twice resolves to its earlier
    // position.
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (images[i].messageId == messageId)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> stepIndex(std::size_t index, long delta, std::size_t count)
{
    // Widening keeps the sum signed: index 0 with delta -1 gives -1 and is rejected instead of
    // wrapping; index 2, delta 1, count 3 gives 3 >= 3, so none.
    const long long target = static_cast<long long>(index) + delta;
    if (target < 0 || static_cast<unsigned long long>(target) >= count)
        return std::nullopt;
    return static_cast<std::size_t>(target);
}

} // namespace ViewerImageList

ImageViewerNavigator::ImageViewerNavigator(MessageImageRequest request)
    : m_request(std::move(request))
{
    // Until siblings load, the list holds only this image at index 0, so canStep fails for any
    // nonzero delta.
    m_images.push_back({m_request.messageId, m_request.url, m_request.title, m_request.date, m_request.channel});
}

void ImageViewerNavigator::loadSiblings(const std::vector<ThreadCard> &feedCards)
{
    // Once loaded, the list is kept, so later feed changes never reshuffle an open viewer's
    // neighbours.
    if (m_siblingsLoaded)
        return;
    std::vector<ViewerImage> images = ViewerImageList::buildList(feedCards);
    const auto position = ViewerImageList::findIndex(m_request.messageId, images);
    // A missing message changes nothing and leaves m_siblingsLoaded false, so a later call can
    // still succeed.
    if (!position)
        return;
    m_images = std::move(images);
    m_index = *position;
    m_siblingsLoaded = true;
}

bool ImageViewerNavigator::canStep(long delta) const
{
    return ViewerImageList::stepIndex(m_index, delta, m_images.size()).has_value();
}

bool ImageViewerNavigator::step(long delta)
{
    const auto target = ViewerImageList::stepIndex(m_index, delta, m_images.size());
    if (!target)
        return false;
    m_index = *target;
    const ViewerImage &image = m_images[m_index];
    m_request = makeImageRequest(image.messageId, image.remote, image.channel, image.title, image.date);
    // Any load that noted the previous generation now fails isCurrent and drops its result.
    ++m_generation;
    return true;
}

} // namespace pelimo
