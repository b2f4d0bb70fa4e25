#pragma once
// Firebase identifiers of the brand's other applications; carried, not used by the display.

#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::branding {

class FirebaseConfig : public support::format::JsonSerializableModel {
public:
    std::string androidPackageName;
    std::string iosAppId;
    std::string iosBundleId;

    static FirebaseConfig fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "FirebaseConfig"; }
};

}  // namespace vitrel::app::branding
