/*
 * Carries a promotion between JSON and its fields, keeping the name as raw markup so that toJson
 * returns the text as it was read.
 */
#include "app/models/Promotion.h"

#include "app/models/ToolsRichText.h"
#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using namespace support::format;

Promotion Promotion::fromValue(JsonValueRef json) {
    requireObject(json, "");
    Promotion promotion;
    promotion.m_name = readText(json, "name");
    promotion.m_tags = readTextList(json, "tags");
    promotion.m_imageUrl = readText(json, "imageUrl");
    return promotion;
}

Json Promotion::toJson() const {
    Json json = Json::object();
    json["name"] = m_name;
    json["tags"] = m_tags;
    json["imageUrl"] = m_imageUrl;
    return json;
}

// Splits the stored name anew on each call; nothing is cached, so different line limits can be
// asked of one promotion.
std::vector<TextItem> Promotion::getNameTextItems(int lineLimit) const {
    return ToolsRichText::splitPromotionName(m_name, lineLimit);
}

}  // namespace vitrel::app::models
