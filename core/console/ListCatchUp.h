#pragma once

// Brings a long list that the service hands out page by page from a cursor up to date without
// reading all of it again.
//
// The service lists in its own order; the member list comes newest first, so what changed since
// the last whole reading sits near its start. A catch-up reads pages from the start until one
// whole page is, item for item, a stretch of the list already held; from there on the held list
// is taken as it stands. A refresh with nothing new costs one page; members who joined at the top
// cost the pages they fill and one more; a member removed or changed among the pages read shows.
// The cursors are opaque and there is no "changed since", so nothing past the meeting page is
// read again: a change further down shows with the next whole reading.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace pelimo {

template <class T>
class ListCatchUp {
public:
    enum class Step {
        more,  // read the next page
        met,   // a page met the held list: the rest is the held list's
        ended, // the service's list ended before that: the pages read are the whole list
    };

    explicit ListCatchUp(const std::vector<T>& held) : held_(held) {}

    // Takes the next page from the start; `hasNext` tells whether the service named a page after it.
    Step take(std::vector<T> page, bool hasNext)
    {
        const std::size_t at = read_.size();
        for (std::size_t i = 0; i < page.size(); ++i)
            samePlace_ = samePlace_ && at + i < held_.size() && page[i] == held_[at + i];
        if (const auto stretch = heldStretch(page))
            restFrom_ = *stretch + page.size();
        read_.insert(read_.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        if (restFrom_)
            return Step::met;
        return hasNext ? Step::more : Step::ended;
    }

    // The list read is the held one, unchanged (only meaningful once take answered met or ended).
    bool unchanged() const
    {
        if (!samePlace_)
            return false;
        return restFrom_ ? *restFrom_ == read_.size() : read_.size() == held_.size();
    }

    // The list now: the pages read, then, after a meeting, the held list past the meeting page.
    std::vector<T> list() &&
    {
        std::vector<T> list = std::move(read_);
        if (restFrom_)
            list.insert(list.end(), held_.begin() + std::ptrdiff_t(*restFrom_), held_.end());
        return list;
    }

private:
    // Where the page stands in the held list as one unbroken stretch, if it does.
    std::optional<std::size_t> heldStretch(const std::vector<T>& page) const
    {
        if (page.empty() || page.size() > held_.size())
            return std::nullopt;
        for (std::size_t start = 0; start + page.size() <= held_.size(); ++start) {
            if (!(held_[start] == page.front()))
                continue;
            // Items are unique in the list: the first equal one is the only candidate.
            if (std::equal(page.begin(), page.end(), held_.begin() + std::ptrdiff_t(start)))
                return start;
            return std::nullopt;
        }
        return std::nullopt;
    }

    const std::vector<T>& held_;
    std::vector<T> read_;
    std::optional<std::size_t> restFrom_;
    bool samePlace_ = true; // every item read so far stands where the held list has it
};

} // namespace pelimo
