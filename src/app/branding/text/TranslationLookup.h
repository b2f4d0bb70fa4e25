#pragma once
// Resolution of a translation key to the text shown, and the upper-case rule of the design.

#include <string>
#include <string_view>

#include "app/branding/text/AppTranslates.h"

namespace vitrel::app::branding {

/// The key's text: the brand's override from the current build configuration when it is not
/// empty, else the translation table's text, else the built-in default. "%s" places are left
/// for the caller to fill.
std::string toString(AppTranslates key);

/// Whether the current design asks for upper-case captions ("caps" true or absent). Without a
/// design service the built-in default design applies, which asks for them.
bool isDefaultUpperCase();

/// The text in upper case (Unicode rules, so Cyrillic too).
std::string toUpperCase(std::string_view text);

/// The key's text, upper-cased when the current design asks for upper-case captions.
std::string toUpperCaseIfDefault(AppTranslates key);

/// The same rule for a text that is not a key (a name, a number).
std::string toUpperCaseIfDefault(std::string_view text);

}  // namespace vitrel::app::branding
