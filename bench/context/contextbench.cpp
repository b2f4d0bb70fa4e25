// Decoding speed of the app context: JSON text of a 200-line order with modifiers to records.

#include <benchmark/benchmark.h>

#include <string>

#include "app/models/AppContext.h"
#include "support/format/Json.h"
#include "support/format/JsonParser.h"

using vitrel::app::models::AppContext;
using vitrel::support::format::Json;

namespace {

/// A busy banquet order as the POS sends it: 200 lines, most with product modifiers, some with
/// line modifiers and a second product; prices as integers, reals and texts.
std::string banquetContext() {
    static const char* const dishes[] = {
        "Борщ украинский с пампушками", "Пельмени домашние",
        "Хачапури по-аджарски",         "Салат «Оливье» с говядиной",
        "Сырники со сметаной",          "Бефстроганов с пюре",
        "Морс клюквенный 0,5 л",        "Латте 0,4 л",
        "Блины с красной икрой",        "Уха по-фински",
    };
    static const char* const extras[] = {"Сметана 20%", "Двойная порция", "Без лука",
                                         "Сироп «Солёная карамель»", "Хлебная корзина"};
    Json items = Json::array();
    for (int i = 0; i < 200; ++i) {
        Json modifiers = Json::array();
        // Lines cycle through one, two and three modifiers, 399 over the whole order.
        for (int m = 0; m < 1 + i % 3; ++m) {
            modifiers.push_back(
                {{"name", extras[(i + m) % 5]},
                 {"quantity", 1 + m % 2},
                 {"price", m % 2 ? Json(std::to_string(30 + i % 50) + ".50") : Json(25 + i % 40)}});
        }
        Json primary = {
            {"name", dishes[i % 10]},
            {"quantity", i % 7 == 0 ? Json(0.255 + i) : Json(1 + i % 4)},
            {"price", i % 5 == 0 ? Json(489.9 + i) : Json(std::to_string(190 + i) + ".00")},
            {"modifiers", modifiers}};
        Json line = {{"itemType", 1}, {"primary", primary}};
        if (i % 10 == 3)
            line["secondary"] = {{"name", "Морс облепиховый"}, {"quantity", 1}, {"price", 150}};
        // The key is written on each line: 50 lines carry one entry, the other 150 an empty array.
        line["modifiers"] =
            i % 4 == 0
                ? Json::array({{{"name", "Упаковка навынос"}, {"quantity", 1}, {"price", 25}}})
                : Json::array();
        items.push_back(std::move(line));
    }
    Json promotions = Json::array();
    for (int p = 0; p < 5; ++p) {
        // The "/n" in the name is a literal slash and letter, not a line break.
        promotions.push_back(
            {{"name", "!code!ЛЕТО2" + std::to_string(p) +
                          "!code! Скидка 25% на @GENERAL@все десерты@GENERAL@/nдо 31 августа"},
             {"tags", {"лето", "десерты"}},
             {"imageUrl",
              "https://static.pelmennaya.example/promo/" + std::to_string(p) + ".png"}});
    }
    Json recommendations = Json::array();
    for (int r = 0; r < 5; ++r) {
        recommendations.push_back(
            {{"name", "Чизкейк «Нью-Йорк»"},
             {"tags", {"десерт"}},
             {"imageUrl", "https://static.pelmennaya.example/menu/" + std::to_string(r) + ".png"},
             {"price", "320"},
             {"weight", 120},
             {"weightType", "г"}});
    }
    // Amounts are mixed here too: orderPointsSpent is a real, discountAmount a text and the
    // client's point totals integers. Changing one of these forms also changes the input that both
    // benchmarks time.
    Json context = {{"terminalId", "5f2c9a1e-3b7d-4e60-8a14-0c6d2b9e7f31"},
                    {"greetingText", "Добро пожаловать в «Пельменную на Покровке»!"},
                    {"greetingLogoImage", "https://static.pelmennaya.example/logo.png"},
                    {"greetingPromoImages", {"https://static.pelmennaya.example/promo/leto.jpg"}},
                    {"currentIikoScreen", "OrderEditScreen"},
                    {"orderOpened", true},
                    {"order",
                     {{"orderItems", items},
                      {"id", "b3f1c2de-7a4e-4c1b-9d2a-5e8f0a1b2c3d"},
                      {"number", 127},
                      {"loyalty",
                       {{"recommendations", recommendations},
                        {"promotions", promotions},
                        {"anonymousGreetingText", "Здравствуйте!"},
                        {"anonymousLoyaltyText", "Сканируйте QR-код и копите баллы"},
                        {"anonymousQrData", "https://loyalty.pelmennaya.example/join?t=5f2c9a1e"},
                        {"clientGreetingMessage", "Добрый день, Анна!"},
                        {"clientPointsTotal", 1250},
                        {"clientPointsAvailable", 1000},
                        {"orderPointsSpent", 150.5},
                        {"orderPointsEarned", 380},
                        {"promotionsApplied", 1},
                        {"bonusEarnEnabled", true},
                        {"loyaltyEnabled", true}}},
                      {"client",
                       {{"name", "Анна"},
                        {"surname", "Смирнова"},
                        {"phoneNumber", "+7 916 123-45-67"},
                        {"cardNumber", "7700123456"},
                        {"imageUrl", "https://static.pelmennaya.example/guests/anna.jpg"}}},
                      {"discountAmount", "150.50"},
                      {"status", "New"}}}};
    return context.dump();
}

void BM_DecodeAppContext(benchmark::State& state) {
    // Built once outside the timed loop, so generating and dumping the order does not count
    // towards the result.
    const std::string text = banquetContext();
    for (auto _ : state) {
        // Declared inside the loop, so each iteration times a decode into a fresh object plus its
        // destruction.
        AppContext context = AppContext::fromJsonText(text);
        // Without this the compiler could treat the unused result as dead and drop part of the
        // work being measured.
        benchmark::DoNotOptimize(context);
    }
    // The library divides this total by the elapsed time to report bytes per second; 1,000
    // iterations over a text of 50,000 bytes would give 50,000,000.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    // A plain counter, reported as it stands and not divided by time or iterations. The size is in
    // bytes, not characters.
    state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeAppContext);

/// The road for callers that already hold a Json tree: parse into one, then decode.
void BM_DecodeAppContextViaJsonTree(benchmark::State& state) {
    // banquetContext() has no random input, so both benchmarks decode the same text and their
    // difference shows the cost of going through the tree.
    const std::string text = banquetContext();
    for (auto _ : state) {
        // The parsed tree is a temporary that ends with this statement, so building and freeing it
        // are both timed.
        AppContext context = AppContext::fromJson(vitrel::support::format::JsonParser::parse(text));
        benchmark::DoNotOptimize(context);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeAppContextViaJsonTree);

}  // namespace

BENCHMARK_MAIN();
