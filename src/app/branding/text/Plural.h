#pragma once
// Choice of a word form by a count, after the Russian plural rules.

#include <string>

namespace vitrel::app::branding {

/// The plural category of the Unicode CLDR rule for "ru".
enum class PluralCategory { Zero, One, Two, Few, Many, Other };

/// The "ru" category of a count: one (21, 101), few (2–4, 22–24), many (0, 5–20, 25, 111),
/// other for a count with a fraction and for a count that is not a finite number. The sign is
/// ignored, as in the CLDR operands.
PluralCategory pluralCategoryRu(double count);

/// One of the six texts for the count: 0, 1 and 2 pick zero, one and two outright; any other
/// count picks the text of its "ru" category.
std::string plural(double count, const std::string& zero, const std::string& one,
                   const std::string& two, const std::string& few, const std::string& many,
                   const std::string& other);

/// The word after a number of loyalty points ("Балл", "Балла", "Баллов"), from the resolved
/// texts of the pluralBonus keys.
std::string pluralBonus(double count);

}  // namespace vitrel::app::branding
