/*
 * Checks ListCatchUp, which brings a held list up to date with the service's list read page by
 * page from the start. Reading stops once a whole page meets what is held, and the held entries
 * beyond that page are kept as they are. The helper drives it the way a caller would: it feeds
 * three-item pages, says whether more follow, and records how many pages were read, the resulting
 * list and whether anything changed.
 */
#include "core/console/ListCatchUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pelimo {
namespace {

using List = std::vector<std::string>;

// Members newest first, m10 the newest of ten.
List tenMembers()
{
    List list;
    for (int i = 10; i >= 1; --i)
        list.push_back("m" + std::to_string(i));
    return list;
}

struct Caught {
    List list;
    std::size_t pages = 0;
    bool unchanged = false;
};

// Catches `held` up with the service's list, read in pages of three from the start.
Caught catchUp(const List& held, const List& service)
{
    // With pages of three, ten members take four pages.
    constexpr std::size_t pageSize = 3;
    ListCatchUp<std::string> catchUp(held);
    Caught caught;
    for (std::size_t at = 0;; at += pageSize) {
        // Both ends are clamped to the list size, so the last page may be short or empty.
        const auto end = service.begin() + std::ptrdiff_t(std::min(service.size(), at + pageSize));
        List page(service.begin() + std::ptrdiff_t(std::min(service.size(), at)), end);
        ++caught.pages;
        // The bool tells take whether another page follows. Reading continues only while take
        // answers more.
        if (catchUp.take(std::move(page), end != service.end()) != ListCatchUp<std::string>::Step::more)
            break;
    }
    // Read before the list is moved out below.
    caught.unchanged = catchUp.unchanged();
    caught.list = std::move(catchUp).list();
    return caught;
}

TEST(ListCatchUp, ReadsFromTheStartUntilAWholePageMeetsWhatIsHeld)
{
    const List held = tenMembers();
    const auto with = [&](auto change) {
        List service = held;
        change(service);
        return service;
    };
    struct Case {
        const char* name;
        List service;
        std::size_t pages;
    } cases[] = {
        {"nothing new", held, 1},
        {"two joined at the top", with([](List& l) { l.insert(l.begin(), {"n2", "n1"}); }), 2},
        {"four joined: more than a page", with([](List& l) { l.insert(l.begin(), {"n4", "n3", "n2", "n1"}); }), 3},
        {"one left near the top", with([](List& l) { l.erase(l.begin() + 1); }), 2},
        {"the newest three left", with([](List& l) { l.erase(l.begin(), l.begin() + 3); }), 1},
        {"one renamed near the top", with([](List& l) { l[1] = "m9 (renamed)"; }), 2},
        {"one joined, one left, one renamed", with([](List& l) {
             l.erase(l.begin() + 2);
             l[0] = "m10 (renamed)";
             l.insert(l.begin(), "n1");
         }), 2},
        {"everybody left", List{}, 1},
        {"all new", List{"x3", "x2", "x1"}, 1},
    };
    for (const Case& c : cases) {
        const Caught caught = catchUp(held, c.service);
        EXPECT_EQ(caught.list, c.service) << c.name;
        EXPECT_EQ(caught.pages, c.pages) << c.name;
        EXPECT_EQ(caught.unchanged, c.service == held) << c.name;
    }
}

TEST(ListCatchUp, NothingHeldReadsTheWholeList)
{
    const List service = tenMembers();
    // Holding nothing, every page is read: 10 entries in pages of 3 take 4 pages.
    const Caught caught = catchUp({}, service);
    EXPECT_EQ(caught.list, service);
    EXPECT_EQ(caught.pages, 4u);
    EXPECT_FALSE(caught.unchanged);
}

TEST(ListCatchUp, PastTheMeetingPageTheHeldListStands)
{
    // A change below the first page is not read: the held rest stands until the next whole
    // reading.
    const List held = tenMembers();
    List service = held;
    service.erase(service.end() - 2);
    const Caught caught = catchUp(held, service);
    // The first page matches, so the second-to-last removal is never seen and unchanged is true
    // although the lists differ.
    EXPECT_EQ(caught.pages, 1u);
    EXPECT_EQ(caught.list, held);
    EXPECT_TRUE(caught.unchanged);
}

} // namespace
} // namespace pelimo
