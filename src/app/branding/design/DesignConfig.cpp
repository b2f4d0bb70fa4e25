/*
 * Stores a design configuration as a set of optional fields driven by one table that gives each
 * known key its kind. Reading finds the key in the table and lets the kind choose the parser and
 * the storage; writing walks the table and asks the same kinds for their JSON. Keys outside the
 * table are kept as raw JSON and written back, so they survive a round trip. Changes go through
 * copies: copyWith and copyWithJson leave the object they are called on as it was.
 */
#include "app/branding/design/DesignConfig.h"

#include <algorithm>
#include <array>

#include "app/branding/design/ColorConverterNullable.h"
#include "app/branding/design/DoubleNullableStringConverter.h"
#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;
using support::format::JsonFormatError;
using K = DesignConfig::FieldKind;

namespace {

// The kind decides which accessor sees a field: "splash_screen_surface_color" is a text here, so
// text() finds it and color() does not. A new row needs the array size raised with it: too many
// rows fail to compile, but too few compile and leave entries with a blank key. A new kind also
// needs a case in clearField, readField and writeField.
constexpr std::array<DesignConfig::Field, 80> kFields = {{
    {"active_order", K::text},
    {"alarm_efood", K::text},
    {"android_notification_icon", K::text},
    {"app_metrica_app_id", K::text},
    {"app_metrica_key", K::text},
    {"apple_tracking", K::flag},
    {"avatar_placeholder_female", K::text},
    {"avatar_placeholder_male", K::text},
    {"avatar_placeholder_neutral", K::text},
    {"background_dish", K::text},
    {"background_image", K::text},
    {"banner_label_text_color", K::color},
    {"brand_cover_placeholder", K::text},
    {"button_bar_settings", K::buttonBarSettings},
    {"button_border_radius", K::number},
    {"button_primary_text_color", K::color},
    {"button_secondary_text_color", K::color},
    {"caps", K::flag},
    {"catalog_cart_button_enabled", K::flag},
    {"category_schedule", K::categorySchedule},
    {"click_house_user_name", K::text},
    {"click_house_password", K::text},
    {"code_type", K::text},
    {"collapse_modifier_list", K::flag},
    {"color_styles", K::colorStyles},
    {"color_theme", K::colorTheme},
    {"confirmation_loyalty_status", K::flag},
    {"design_config_basic", K::designConfigBasic},
    {"design_config_classic", K::designConfigClassic},
    {"design_config_modern", K::designConfigModern},
    {"dish_placeholder", K::text},
    {"display_mode", K::text},
    {"email_visibility", K::flag},
    {"favorite_icon_active", K::text},
    {"favorite_icon_disable", K::text},
    {"font_styles", K::fontStyles},
    {"header_logo", K::text},
    {"heart_icon_color", K::color},
    {"hide_add_button_in_product_card", K::flag},
    {"homescreen_map", K::text},
    {"ipad_ios", K::text},
    {"itc_team_id", K::text},
    {"level_1", K::color},
    {"level_2", K::color},
    {"level_3", K::color},
    {"level_4", K::color},
    {"loyalty_system", K::text},
    {"map_style", K::text},
    {"maps", K::maps},
    {"menu_price_product_only", K::flag},
    {"multibrand_start_screen", K::text},
    {"mychoice", K::flag},
    {"nearest_time", K::flag},
    {"onboarding", K::onboarding},
    {"preloader_file", K::text},
    {"preloader_tone", K::color},
    {"preset", K::text},
    {"product_card_borders", K::text},
    {"product_image_shape", K::text},
    {"product_list_price_text_color", K::color},
    {"promotion_banner_placeholder", K::text},
    {"questionnaire", K::questionnaire},
    {"restaurant_for_delivery_show", K::flag},
    {"rounded_card", K::number},
    {"rounded_card_margin", K::number},
    {"service_products", K::serviceProducts},
    {"spent_points_type", K::text},
    {"spices_dish_image", K::text},
    {"splash_screen_background", K::text},
    {"splash_screen_background_video", K::text},
    {"splash_screen_logo", K::text},
    {"splash_screen_preloader", K::flag},
    {"splash_screen_surface_color", K::text},
    {"stamps_done_icon", K::text},
    {"stop-list", K::text},
    {"tapbar_settings", K::tapbarSettings},
    {"team_id", K::text},
    {"time_changing_control", K::text},
    {"tab_active_text_color", K::color},
    {"tab_bar_icon_active_color", K::color},
}};

// Gives a pointer into the list, or null when the key is absent. It stays valid only until the
// list changes, so the callers copy the value at once.
template <class V>
const V* lookup(const std::vector<std::pair<std::string, V>>& list, std::string_view key) {
    for (const auto& [k, v] : list)
        if (k == key) return &v;
    return nullptr;
}

// Replaces an existing entry in place and appends otherwise, which keeps each key unique in its
// list; lookup relies on that because it stops at the first match.
template <class V>
void store(std::vector<std::pair<std::string, V>>& list, std::string_view key, V value) {
    for (auto& [k, v] : list) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    list.emplace_back(std::string(key), std::move(value));
}

// Does nothing when the key is absent, so a field can be cleared without asking first whether it
// was set.
template <class V>
void erase(std::vector<std::pair<std::string, V>>& list, std::string_view key) {
    std::erase_if(list, [&](const auto& entry) { return entry.first == key; });
}

// The key serves the error text alone. If one element fails, the exception discards the partial
// list, and the caller's member is not assigned.
template <class T, class F>
std::vector<T> readList(const Json& json, std::string_view key, F&& readOne) {
    if (!json.is_array()) support::format::failExpected(key, "a list");
    std::vector<T> out;
    out.reserve(json.size());
    for (const auto& item : json) out.push_back(readOne(item));
    return out;
}

// An empty list becomes [] and not null, so writeField can tell a list that is present but empty
// from one that is absent.
template <class T>
Json writeList(const std::vector<T>& list) {
    Json out = Json::array();
    for (const auto& item : list) out.push_back(item.toJson());
    return out;
}

}  // namespace

std::span<const DesignConfig::Field> DesignConfig::fields() {
    return kFields;
}

// The first match wins, so a second row with the same key would never be reached. Null means the
// key belongs in m_unknown.
const DesignConfig::Field* DesignConfig::findField(std::string_view key) {
    for (const Field& f : kFields)
        if (f.key == key) return &f;
    return nullptr;
}

// Starts as an object because erasing by key, as copyWithJson does for a null, fails on a null
// Json.
DesignConfig::DesignConfig() : m_unknown(Json::object()) {}

// Texts, flags, colours and numbers share one list per kind and are removed by key. The other
// kinds each own a single member and ignore the key, so two table rows of such a kind would
// overwrite and clear each other.
void DesignConfig::clearField(const Field& field) {
    switch (field.kind) {
        case K::text:
            erase(m_texts, field.key);
            break;
        case K::flag:
            erase(m_flags, field.key);
            break;
        case K::color:
            erase(m_colors, field.key);
            break;
        case K::number:
            erase(m_numbers, field.key);
            break;
        case K::buttonBarSettings:
            m_buttonBarSettings.reset();
            break;
        case K::categorySchedule:
            m_categorySchedule.reset();
            break;
        case K::colorStyles:
            m_colorStyles.reset();
            break;
        case K::colorTheme:
            m_colorTheme.reset();
            break;
        case K::designConfigBasic:
            m_basic.reset();
            break;
        case K::designConfigClassic:
            m_classic.reset();
            break;
        case K::designConfigModern:
            m_modern.reset();
            break;
        case K::fontStyles:
            m_fontStyles.reset();
            break;
        case K::maps:
            m_maps.reset();
            break;
        case K::onboarding:
            m_onboarding.reset();
            break;
        case K::questionnaire:
            m_questionnaire.reset();
            break;
        case K::serviceProducts:
            m_serviceProducts.reset();
            break;
        case K::tapbarSettings:
            m_tapbarSettings.reset();
            break;
    }
}

// Sets one field from JSON, or removes it when the value is null. If parsing throws, the old value
// is already gone; fromJson and copyWithJson therefore call this on a local object that the
// exception discards.
void DesignConfig::readField(const Field& field, const Json& value) {
    // Clearing comes first because some values store nothing: with "level_1" set, a new value of
    // "#12345" has five digits and is left out with a warning, and the old colour must not remain
    // in its place.
    clearField(field);
    if (value.is_null()) return;
    const std::string_view key = field.key;
    support::format::readNested(key, [&] {
        switch (field.kind) {
            case K::text:
                if (!value.is_string()) support::format::failExpected(key, "a text");
                store(m_texts, key, value.get<std::string>());
                break;
            case K::flag:
                // Kept as raw JSON of whatever type arrived, so a flag is not rejected here; its
                // meaning is decided by the reader, as isDefaultUpperCase does.
                store(m_flags, key, value);
                break;
            case K::color:
                if (auto color = ColorConverterNullable::fromJson(value, key))
                    store(m_colors, key, *color);
                break;
            case K::number:
                // A value the converter reads as no number leaves the field absent, since it was
                // cleared above.
                if (auto n = DoubleNullableStringConverter::fromJson(value))
                    store(m_numbers, key, *n);
                break;
            case K::buttonBarSettings:
                m_buttonBarSettings =
                    readList<ButtonBarSetting>(value, key, ButtonBarSetting::fromJson);
                break;
            case K::categorySchedule: {
                support::format::requireObject(value, key);
                // Filled as a local and moved in at the end, so a failing interval never leaves
                // half a schedule behind.
                Schedule schedule;
                for (const auto& [name, interval] : value.items())
                    schedule.emplace_back(name, TimeInterval::fromJson(interval));
                m_categorySchedule = std::move(schedule);
                break;
            }
            case K::colorStyles:
                m_colorStyles = ColorStyles::fromJson(value);
                break;
            case K::colorTheme:
                if (!value.is_string()) support::format::failExpected(key, "a text");
                m_colorTheme = colorThemeFromText(value.get_ref<const std::string&>());
                break;
            case K::designConfigBasic:
                m_basic = DesignConfigBasicOptional::fromJson(value);
                break;
            case K::designConfigClassic:
                m_classic = DesignConfigClassicOptional::fromJson(value);
                break;
            case K::designConfigModern:
                m_modern = DesignConfigModernOptional::fromJson(value);
                break;
            case K::fontStyles:
                m_fontStyles = FontStyles::fromJson(value);
                break;
            case K::maps:
                m_maps = MapsConfig::fromJson(value);
                break;
            case K::onboarding: {
                support::format::requireObject(value, key);
                Onboarding onboarding;
                for (const auto& [name, texts] : value.items())
                    onboarding.emplace_back(name, support::format::textListValue(texts, name));
                m_onboarding = std::move(onboarding);
                break;
            }
            case K::questionnaire:
                m_questionnaire = DesignConfigQuestionnaire::fromJson(value);
                break;
            case K::serviceProducts:
                m_serviceProducts = support::format::textListValue(value, key);
                break;
            case K::tapbarSettings:
                m_tapbarSettings = readList<TapBarSetting>(value, key, TapBarSetting::fromJson);
                break;
        }
        // A dummy result: the branches have stored their values themselves, and nothing uses this
        // one.
        return 0;
    });
}

// Gives the JSON of one field, with null standing for absent. That is unambiguous because
// readField never stores a null; toJson and has both depend on it.
Json DesignConfig::writeField(const Field& field) const {
    const std::string_view key = field.key;
    switch (field.kind) {
        case K::text:
            if (auto v = lookup(m_texts, key)) return *v;
            break;
        case K::flag:
            if (auto v = lookup(m_flags, key)) return *v;
            break;
        case K::color:
            // Colours come out in one normal form whatever was read: "FF8800" is opaque orange and
            // is written as "#ffff8800".
            if (auto v = lookup(m_colors, key)) return ColorConverterNullable::format(*v);
            break;
        case K::number:
            if (auto v = lookup(m_numbers, key)) return *v;
            break;
        case K::buttonBarSettings:
            if (m_buttonBarSettings) return writeList(*m_buttonBarSettings);
            break;
        case K::categorySchedule:
            if (m_categorySchedule) {
                // Starting from an object makes an empty schedule come out as {}; a default-built
                // Json would be null and count as absent.
                Json out = Json::object();
                for (const auto& [name, interval] : *m_categorySchedule)
                    out[name] = interval.toJson();
                return out;
            }
            break;
        case K::colorStyles:
            if (m_colorStyles) return m_colorStyles->toJson();
            break;
        case K::colorTheme:
            if (m_colorTheme) return colorThemeText(*m_colorTheme);
            break;
        case K::designConfigBasic:
            if (m_basic) return m_basic->toJson();
            break;
        case K::designConfigClassic:
            if (m_classic) return m_classic->toJson();
            break;
        case K::designConfigModern:
            if (m_modern) return m_modern->toJson();
            break;
        case K::fontStyles:
            if (m_fontStyles) return m_fontStyles->toJson();
            break;
        case K::maps:
            if (m_maps) return m_maps->toJson();
            break;
        case K::onboarding:
            if (m_onboarding) {
                Json out = Json::object();
                for (const auto& [name, texts] : *m_onboarding) out[name] = texts;
                return out;
            }
            break;
        case K::questionnaire:
            if (m_questionnaire) return m_questionnaire->toJson();
            break;
        case K::serviceProducts:
            if (m_serviceProducts) return *m_serviceProducts;
            break;
        case K::tapbarSettings:
            if (m_tapbarSettings) return writeList(*m_tapbarSettings);
            break;
    }
    return Json();
}

// Walks the keys of the input, not the table, so that unknown ones are noticed and kept. A null
// under a known key disappears, while a null under an unknown key is stored and written back by
// toJson.
DesignConfig DesignConfig::fromJson(const Json& json) {
    if (!json.is_object()) throw JsonFormatError("a design configuration must be an object");
    DesignConfig config;
    for (const auto& [key, value] : json.items()) {
        if (const Field* field = findField(key))
            config.readField(*field, value);
        else
            config.m_unknown[key] = value;
    }
    return config;
}

// Applies a set of changes to a copy. Fields not named stay, null removes, and any other value
// replaces the whole field without merging: {"color_styles": {"light": "#ffffff"}} drops every
// other colour style set before. {"preset": "modern", "caps": null} changes the preset and makes
// "caps" absent.
DesignConfig DesignConfig::copyWithJson(const Json& fields) const {
    if (!fields.is_object()) throw JsonFormatError("design fields must be an object");
    DesignConfig copy = *this;
    for (const auto& [key, value] : fields.items()) {
        if (const Field* field = findField(key)) {
            copy.readField(*field, value);
        } else if (value.is_null()) {
            // Here null deletes an unknown key, unlike in fromJson, so that a change set treats
            // known and unknown keys alike.
            copy.m_unknown.erase(key);
        } else {
            copy.m_unknown[key] = value;
        }
    }
    return copy;
}

// Absent fields are skipped, so a default-built configuration gives {}.
Json DesignConfig::toJson() const {
    Json json = Json::object();
    for (const Field& field : kFields) {
        Json value = writeField(field);
        if (!value.is_null()) json[std::string(field.key)] = std::move(value);
    }
    // This cannot overwrite a field from the table, because both readers put a key into m_unknown
    // only after findField has missed it.
    for (const auto& [key, value] : m_unknown.items()) json[key] = value;
    return json;
}

// Presence, not truth: "caps": false counts as present. A known field is converted to JSON for the
// test, so asking for a large section costs as much as writing it, and a colour left out for its
// length counts as absent.
bool DesignConfig::has(std::string_view key) const {
    if (const Field* field = findField(key)) return !writeField(*field).is_null();
    return m_unknown.contains(key);
}

// Finds fields of the text kind alone; "color_theme" also arrives as text but is kept as its own
// kind, so this gives none for it.
std::optional<std::string> DesignConfig::text(std::string_view key) const {
    if (auto v = lookup(m_texts, key)) return *v;
    return std::nullopt;
}

// Hands out the raw value, so callers must convert it themselves and choose what an unreadable one
// means.
std::optional<Json> DesignConfig::flag(std::string_view key) const {
    if (auto v = lookup(m_flags, key)) return *v;
    return std::nullopt;
}

std::optional<std::uint32_t> DesignConfig::color(std::string_view key) const {
    if (auto v = lookup(m_colors, key)) return *v;
    return std::nullopt;
}

std::optional<double> DesignConfig::number(std::string_view key) const {
    if (auto v = lookup(m_numbers, key)) return *v;
    return std::nullopt;
}

// The three preset tests compare with different texts, so at most one is true, and all are false
// for any other preset. Callers need a fallback for that case.
bool DesignConfig::isBasic() const {
    return preset() == "basic";
}
bool DesignConfig::isClassic() const {
    return preset() == "classic";
}
bool DesignConfig::isModern() const {
    return preset() == "modern";
}

// Upper case is the default: a missing "caps" and a value asBool cannot read both give true, and
// just a value read as false turns it off.
bool DesignConfig::isDefaultUpperCase() const {
    auto caps = flag("caps");
    if (!caps) return true;
    return support::format::asBool(*caps).value_or(true);
}

// An absent text compares unequal to "rectangle", so a missing or unknown shape ends up as square
// without a separate check.
ProductImageShape DesignConfig::getProductImageShape() const {
    return text("product_image_shape") == "rectangle" ? ProductImageShape::rectangle
                                                      : ProductImageShape::square;
}

// An empty argument means keep the current section, so this cannot remove one; copyWithJson with
// null under the section's key does that. A given section replaces the old one as a whole.
DesignConfig DesignConfig::copyWith(
    std::optional<DesignConfigBasicOptional> designConfigBasic,
    std::optional<DesignConfigClassicOptional> designConfigClassic,
    std::optional<DesignConfigModernOptional> designConfigModern) const {
    DesignConfig copy = *this;
    // The arguments are taken by value, so moving them into the copy leaves the caller's objects
    // alone.
    if (designConfigBasic) copy.m_basic = std::move(designConfigBasic);
    if (designConfigClassic) copy.m_classic = std::move(designConfigClassic);
    if (designConfigModern) copy.m_modern = std::move(designConfigModern);
    return copy;
}

}  // namespace vitrel::app::branding
