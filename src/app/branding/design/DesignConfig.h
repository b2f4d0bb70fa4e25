#pragma once
// The brand's design configuration (a "config" section of the build configuration): preset,
// colour theme, the three preset sections, colour and text-style overrides, placeholders, and
// many settings the brand's other applications share, which the display only carries.
//
// Every field may be absent. Reading fills the fields whose keys are present (null counts as
// absent) and is strict about types: a value of the wrong type anywhere makes the whole reading
// fail with JsonFormatError. Writing writes the present fields in the documented key order,
// then the keys that are not design fields, as they were read.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/branding/design/ButtonBarSetting.h"
#include "app/branding/design/ColorStyles.h"
#include "app/branding/design/DesignConfigBasicOptional.h"
#include "app/branding/design/DesignConfigClassicOptional.h"
#include "app/branding/design/DesignConfigModernOptional.h"
#include "app/branding/design/DesignConfigQuestionnaire.h"
#include "app/branding/design/DesignTypes.h"
#include "app/branding/design/FontStyles.h"
#include "app/branding/design/MapsConfig.h"
#include "app/branding/design/TapBarSetting.h"
#include "app/branding/design/TimeInterval.h"
#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::branding {

class DesignConfig : public support::format::JsonSerializableModel {
public:
    enum class FieldKind {
        text,    // a JSON text
        flag,    // any JSON value, kept as it is
        color,   // colour text, ColorConverterNullable
        number,  // DoubleNullableStringConverter; unreadable reads as absent
        buttonBarSettings,
        categorySchedule,
        colorStyles,
        colorTheme,
        designConfigBasic,
        designConfigClassic,
        designConfigModern,
        fontStyles,
        maps,
        onboarding,
        questionnaire,
        serviceProducts,
        tapbarSettings,
    };
    struct Field {
        std::string_view key;
        FieldKind kind;
    };
    using Schedule = std::vector<std::pair<std::string, TimeInterval>>;
    using Onboarding = std::vector<std::pair<std::string, std::vector<std::string>>>;

    /// Every field of the design configuration in its written order.
    static std::span<const Field> fields();
    static const Field* findField(std::string_view key);

    /// Every field absent.
    DesignConfig();

    static DesignConfig fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "DesignConfig"; }

    /// Whether the field (or carried unknown key) holds a value.
    bool has(std::string_view key) const;

    // Scalar fields by key; none when absent or when the key is of another kind.
    std::optional<std::string> text(std::string_view key) const;
    std::optional<support::format::Json> flag(std::string_view key) const;
    std::optional<std::uint32_t> color(std::string_view key) const;
    std::optional<double> number(std::string_view key) const;

    std::optional<std::string> preset() const { return text("preset"); }
    const std::optional<ColorTheme>& colorTheme() const { return m_colorTheme; }
    const std::optional<ColorStyles>& colorStyles() const { return m_colorStyles; }
    const std::optional<FontStyles>& fontStyles() const { return m_fontStyles; }
    const std::optional<DesignConfigBasicOptional>& designConfigBasic() const { return m_basic; }
    const std::optional<DesignConfigClassicOptional>& designConfigClassic() const {
        return m_classic;
    }
    const std::optional<DesignConfigModernOptional>& designConfigModern() const { return m_modern; }
    const std::optional<MapsConfig>& maps() const { return m_maps; }
    const std::optional<DesignConfigQuestionnaire>& questionnaire() const {
        return m_questionnaire;
    }
    const std::optional<std::vector<ButtonBarSetting>>& buttonBarSettings() const {
        return m_buttonBarSettings;
    }
    const std::optional<std::vector<TapBarSetting>>& tapbarSettings() const {
        return m_tapbarSettings;
    }
    const std::optional<Schedule>& categorySchedule() const { return m_categorySchedule; }
    const std::optional<Onboarding>& onboarding() const { return m_onboarding; }
    const std::optional<std::vector<std::string>>& serviceProducts() const {
        return m_serviceProducts;
    }
    /// Keys that are no design field, as read (an object, possibly empty).
    const support::format::Json& unknownFields() const { return m_unknown; }

    /// "preset" equals "basic" / "classic" / "modern"; with no preset none holds.
    bool isBasic() const;
    bool isClassic() const;
    bool isModern() const;
    /// asBool of "caps"; true when that gives no answer.
    bool isDefaultUpperCase() const;
    /// rectangle when "product_image_shape" is exactly "rectangle", else square.
    ProductImageShape getProductImageShape() const;

    /// A copy with the three preset sections replaced; an absent argument keeps the section.
    DesignConfig copyWith(std::optional<DesignConfigBasicOptional> designConfigBasic,
                          std::optional<DesignConfigClassicOptional> designConfigClassic,
                          std::optional<DesignConfigModernOptional> designConfigModern) const;
    /// A copy in which every key of `fields` replaces its field (null clears it), read with the
    /// same rules as fromJson.
    DesignConfig copyWithJson(const support::format::Json& fields) const;

private:
    void readField(const Field& field, const support::format::Json& value);
    support::format::Json writeField(const Field& field) const;
    void clearField(const Field& field);

    std::vector<std::pair<std::string, std::string>> m_texts;
    std::vector<std::pair<std::string, support::format::Json>> m_flags;
    std::vector<std::pair<std::string, std::uint32_t>> m_colors;
    std::vector<std::pair<std::string, double>> m_numbers;
    std::optional<std::vector<ButtonBarSetting>> m_buttonBarSettings;
    std::optional<Schedule> m_categorySchedule;
    std::optional<ColorStyles> m_colorStyles;
    std::optional<ColorTheme> m_colorTheme;
    std::optional<DesignConfigBasicOptional> m_basic;
    std::optional<DesignConfigClassicOptional> m_classic;
    std::optional<DesignConfigModernOptional> m_modern;
    std::optional<FontStyles> m_fontStyles;
    std::optional<MapsConfig> m_maps;
    std::optional<Onboarding> m_onboarding;
    std::optional<DesignConfigQuestionnaire> m_questionnaire;
    std::optional<std::vector<std::string>> m_serviceProducts;
    std::optional<std::vector<TapBarSetting>> m_tapbarSettings;
    support::format::Json m_unknown;
};

}  // namespace vitrel::app::branding
