#pragma once
// A promotion shown in the promotions bar; its name carries rich-text markup.

#include <string>
#include <vector>

#include "app/models/TextItem.h"
#include "support/format/JsonSerializableModel.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::app::models {

class Promotion : public support::format::JsonSerializableModel {
public:
    Promotion() = default;

    /// Throws support::format::JsonFormatError on a value of the wrong type.
    static Promotion fromJson(const support::format::Json& json) { return fromValue(json); }
    /// The same from either a Json tree or a JsonTape.
    static Promotion fromValue(support::format::JsonValueRef json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "Promotion"; }

    /// Title in rich-text markup ("!code!", colour markers, "!hide!").
    const std::string& name() const { return m_name; }
    const std::vector<std::string>& tags() const { return m_tags; }
    const std::string& imageUrl() const { return m_imageUrl; }

    /// The name split into styled runs, a leading promotion code on its own first line; at most
    /// lineLimit lines when lineLimit > 0.
    std::vector<TextItem> getNameTextItems(int lineLimit = 0) const;

private:
    std::string m_name;
    std::vector<std::string> m_tags;
    std::string m_imageUrl;
};

}  // namespace vitrel::app::models
