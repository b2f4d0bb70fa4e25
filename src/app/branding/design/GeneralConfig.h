#pragma once
// General settings of the build configuration ("general_config"). Of these the display uses
// only the design configuration (key "config"); the rest is carried.

#include <optional>
#include <string>

#include "app/branding/design/DesignConfig.h"
#include "app/branding/design/FirebaseConfig.h"
#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::branding {

class GeneralConfig : public support::format::JsonSerializableModel {
public:
    std::string title;
    std::string slug;
    std::string icon;
    std::string iconBackgroundColor;
    std::string appstoreAppId;
    std::string googlePlayAppId;
    std::string appGalleryAppId;
    std::string intercomAppId;
    std::string intercomIosApiKey;
    std::string intercomAndroidApiKey;
    std::string deepLinkSchema;
    std::string vendorVersion;
    std::string miniappAuthUrl;
    DesignConfig designConfig;
    std::optional<FirebaseConfig> firebaseConfig;
    std::optional<std::string> googleServicesConfig;
    std::optional<std::string> googleServiceInfo;
    std::optional<std::string> agconnectServices;

    static GeneralConfig fromJson(const support::format::Json& json);
    /// The first fourteen keys always; the last four only when they hold a value.
    support::format::Json toJson() const override;
    std::string typeName() const override { return "GeneralConfig"; }
};

}  // namespace vitrel::app::branding
