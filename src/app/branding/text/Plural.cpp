/*
 * Picks a Russian word form for a number in two stages: plural first tests for exactly 0, 1 and 2,
 * then falls back on the category computed from the last one or two digits. pluralBonus feeds it
 * the resolved loyalty point texts.
 */
#include "app/branding/text/Plural.h"

#include <cmath>

#include "app/branding/text/AppTranslates.h"
#include "app/branding/text/TranslationLookup.h"

namespace vitrel::app::branding {

PluralCategory pluralCategoryRu(double count) {
    if (!std::isfinite(count)) return PluralCategory::Other;
    const double n = std::fabs(count);
    if (n != std::floor(n)) return PluralCategory::Other;  // visible fraction digits
    const double mod10 = std::fmod(n, 10.0);
    const double mod100 = std::fmod(n, 100.0);
    // The teens are the exception: 21 gives One, but 11 has mod100 == 11 and falls through to
    // Many. Likewise 22 gives Few, while 12 to 14 give Many.
    if (mod10 == 1 && mod100 != 11) return PluralCategory::One;
    if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14)) return PluralCategory::Few;
    return PluralCategory::Many;
}

std::string plural(double count, const std::string& zero, const std::string& one,
                   const std::string& two, const std::string& few, const std::string& many,
                   const std::string& other) {
    // These tests see the sign, the category does not: 2 takes two, but -2 goes on to the switch
    // and takes few.
    if (count == 0) return zero;
    if (count == 1) return one;
    if (count == 2) return two;
    switch (pluralCategoryRu(count)) {
        case PluralCategory::Zero:
            return zero;
        case PluralCategory::One:
            return one;
        case PluralCategory::Two:
            return two;
        case PluralCategory::Few:
            return few;
        case PluralCategory::Many:
            return many;
        case PluralCategory::Other:
            break;
    }
    return other;
}

std::string pluralBonus(double count) {
    return plural(count, toString(AppTranslates::pluralBonusZero),
                  toString(AppTranslates::pluralBonusOne), toString(AppTranslates::pluralBonusTwo),
                  toString(AppTranslates::pluralBonusFew), toString(AppTranslates::pluralBonusMany),
                  toString(AppTranslates::pluralBonusOther));
}

}  // namespace vitrel::app::branding
