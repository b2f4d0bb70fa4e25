#pragma once
// Contexts of the order screens for the UI tests: an order growing with modifiers and a
// placeholder secondary product, loyalty, payment and the closed order.

#include <QString>
#include <string>

#include "support/format/Json.h"

namespace ordertest {

using vitrel::support::format::Json;

inline Json product(const std::string& name, Json quantity, Json price,
                    Json modifiers = Json::array()) {
    return Json{{"name", name}, {"quantity", quantity}, {"price", price}, {"modifiers", modifiers}};
}

inline Json modifier(const std::string& name, Json quantity, Json price) {
    return Json{{"name", name}, {"quantity", quantity}, {"price", price}};
}

inline Json line(Json primary, Json modifiers = Json::array(), const Json& secondary = nullptr) {
    Json item{{"itemType", 1}, {"primary", primary}, {"modifiers", modifiers}};
    if (!secondary.is_null()) item["secondary"] = secondary;
    return item;
}

/// Lines of a lunch order; `count` of them (at most 7).
inline Json lunchLines(int count) {
    Json all = Json::array({
        line(product(
            "Борщ с говядиной [основное меню]", 1, 420,
            Json::array({modifier("Сметана", 1, 40), modifier("Пампушки с чесноком", 2, 35)}))),
        line(product("Пельмени сибирские", 2.5, "299.90"), Json::array({modifier("Бульон", 1, 0)})),
        line(product("Чай чёрный", 1, 150, Json::array({modifier("Лимон", 1, 20)})),
             Json::array({modifier("Без сахара", 0, 0)}),
             product("", 1, 0)),  // placeholder secondary: drawn as one product
        line(product("Бизнес-ланч «Домашний»", 1, 450), Json::array({modifier("Хлеб", 2, 15)}),
             product("Компот из сухофруктов", 1, 0)),
        line(product("Сыр сулугуни (на вес)", "0.333", 3)),
        line(product("Торт «Наполеон» целый, с заварным кремом и свежими ягодами", 1, "1234.5")),
        line(product("Морс клюквенный 0,5 л", 3, 190)),
    });
    Json lines = Json::array();
    for (int i = 0; i < count && i < int(all.size()); ++i) lines.push_back(all[std::size_t(i)]);
    return lines;
}

/// An open order of `lines` lines; loyalty on with a client when `client`.
inline Json orderContext(int lines, bool loyalty = false, bool client = false,
                         const std::string& screen = "OrderEditScreen",
                         const std::string& status = "New", int earned = 0, double spent = 0,
                         int discount = 0) {
    Json order{{"orderItems", lunchLines(lines)},
               {"number", 47},
               {"discountAmount", discount},
               {"status", status},
               {"loyalty",
                {{"loyaltyEnabled", loyalty},
                 {"bonusEarnEnabled", loyalty},
                 {"promotionsApplied", loyalty ? 2 : 0},
                 {"orderPointsEarned", earned},
                 {"orderPointsSpent", spent}}}};
    if (client) order["client"] = Json{{"name", "Анна"}, {"surname", "Смирнова"}};
    return Json{{"currentIikoScreen", screen}, {"orderOpened", true}, {"order", order}};
}

/// The screen states the screenshots show, by name.
inline Json stateContext(const QString& state) {
    if (state == "empty") return Json{{"orderOpened", true}};
    if (state == "growing") return orderContext(3);
    if (state == "loyalty")
        return orderContext(7, true, true, "OrderEditScreen", "New", 116, 200, 150);
    if (state == "payment")
        return orderContext(7, true, true, "OrderPayScreen", "Bill", 102, 200, 150);
    if (state == "paid")
        return orderContext(7, true, true, "OrderPayScreen", "Closed", 102, 200, 150);
    if (state == "paidNoPoints")  // a named client whose order earned nothing
        return orderContext(7, true, true, "OrderPayScreen", "Closed", 0, 200, 150);
    return nullptr;
}

}  // namespace ordertest
