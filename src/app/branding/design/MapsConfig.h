#pragma once
// Map settings the brand's other applications share ("maps"); carried, not used by the display.

#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::branding {

class MapsConfig : public support::format::JsonSerializableModel {
public:
    std::string mapService;
    std::string homescreenMap;
    std::string mapStyle;
    std::string apiKey;
    std::string yandexWebApiKey;

    static MapsConfig fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "MapsConfig"; }
};

}  // namespace vitrel::app::branding
