#pragma once
// The arithmetic of the promotions bar: which items it pages through (groups of up to four
// recommended dishes, then one page per promotion), which item a page shows, the current index
// while a swipe is in progress and the automatic advance. The pager has no end in either
// direction: it starts in the middle of its pages (page 10 × n for n items) and every page p
// shows item p mod n.

#include <cstddef>
#include <optional>
#include <vector>

#include "app/models/Promotion.h"
#include "app/models/Recommendation.h"

namespace vitrel::ui::promo {

/// Consecutive runs of `size` elements; the last may be shorter.
template <class T>
std::vector<std::vector<T>> chunked(const std::vector<T>& all, std::size_t size) {
    std::vector<std::vector<T>> out;
    for (std::size_t i = 0; i < all.size(); i += size)
        out.emplace_back(all.begin() + std::ptrdiff_t(i),
                         all.begin() + std::ptrdiff_t(std::min(all.size(), i + size)));
    return out;
}
template <class T>
std::vector<std::vector<T>> toQuadrupleList(const std::vector<T>& all) {
    return chunked(all, 4);
}
template <class T>
std::vector<std::vector<T>> toDoubleList(const std::vector<T>& all) {
    return chunked(all, 2);
}

/// One page of the bar: a group of one to four recommendations, or one promotion.
struct PromoBarItem {
    std::vector<app::models::Recommendation> group;
    std::optional<app::models::Promotion> promotion;
};

/// The recommendation groups, then every promotion, in order.
std::vector<PromoBarItem> initAllItems(
    const std::vector<app::models::Recommendation>& recommendations,
    const std::vector<app::models::Promotion>& promotions);

class PromoPager {
public:
    /// Pages the pager has: one for a single item, else a fixed large number, so that a change
    /// of n keeps the pages (and what they show) in place.
    static constexpr int kManyPages = 100000;
    static int pageCount(int n) { return n <= 1 ? n : kManyPages; }
    /// The page the pager starts on: 10 × n (0 for a single item).
    static int startPage(int n) { return n <= 1 ? 0 : 10 * n; }
    /// The item page p shows: p mod n, never negative; −1 without items.
    static int itemAt(long long page, int n);
    /// The item nearest to the middle of the viewport at a fractional page position: the whole
    /// part, plus 1 when the fraction exceeds 0.5 (exactly 0.5 rounds down), modulo n.
    static int indexForPosition(double position, int n);
    /// The page showing the same item as page p, near the middle of the pages: p itself while
    /// it lies within n pages of the start page, else 10 × n + p mod n.
    static int recentred(long long page, int n);

    /// One tick of the automatic advance from a position: the page to jump to first without
    /// animation (none when the page is near the middle), and the page to animate to.
    struct Advance {
        std::optional<int> jumpTo;
        int animateTo = 0;
        bool operator==(const Advance&) const = default;
    };
    /// No advance (none) without items or with a single one.
    static std::optional<Advance> advance(double position, int n);
};

}  // namespace vitrel::ui::promo
