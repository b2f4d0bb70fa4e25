/*
 * Orders the bar's items and maps an unbounded page number onto them; the pager functions rest on
 * itemAt, and advance recentres before it steps so that page numbers do not drift away.
 */
#include "ui/promo/PromoPages.h"

#include <cmath>

namespace vitrel::ui::promo {

std::vector<PromoBarItem> initAllItems(
    const std::vector<app::models::Recommendation>& recommendations,
    const std::vector<app::models::Promotion>& promotions) {
    std::vector<PromoBarItem> items;
    for (auto& group : toQuadrupleList(recommendations))
        items.push_back({std::move(group), std::nullopt});
    for (const auto& promotion : promotions) items.push_back({{}, promotion});
    return items;
}

int PromoPager::itemAt(long long page, int n) {
    if (n <= 0) return -1;
    // The remainder keeps the sign of the page, so page -1 of 3 items gives -1 and needs n added
    // to become 2.
    const long long r = page % n;
    return int(r < 0 ? r + n : r);
}

int PromoPager::indexForPosition(double position, int n) {
    if (n <= 0 || !std::isfinite(position)) return 0;
    const double whole = std::floor(position);
    const long long index = (long long)whole + (position - whole > 0.5 ? 1 : 0);
    return itemAt(index, n);
}

int PromoPager::recentred(long long page, int n) {
    if (n <= 1) return 0;
    const long long start = startPage(n);
    // With n = 3, pages 27 to 32 stay; page 33 becomes 30, which also shows item 0.
    if (page >= start - n && page < start + n) return int(page);
    return int(start + itemAt(page, n));
}

std::optional<PromoPager::Advance> PromoPager::advance(double position, int n) {
    if (n <= 1) return std::nullopt;
    // The fraction is dropped: with n = 3, 32.7 animates to 33, while 33 jumps to 30 and animates
    // to 31.
    const long long p = std::isfinite(position) ? (long long)std::trunc(position) : startPage(n);
    Advance out;
    const int centred = recentred(p, n);
    if (centred != p) out.jumpTo = centred;
    out.animateTo = centred + 1;
    return out;
}

}  // namespace vitrel::ui::promo
