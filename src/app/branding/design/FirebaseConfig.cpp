#include "app/branding/design/FirebaseConfig.h"

#include "app/branding/design/DesignJson.h"

namespace vitrel::app::branding {

using support::format::Json;

FirebaseConfig FirebaseConfig::fromJson(const Json& json) {
    designjson::requireObject(json, "firebase_config");
    FirebaseConfig f;
    f.androidPackageName = designjson::textOrEmpty(json, "android_package_name");
    f.iosAppId = designjson::textOrEmpty(json, "ios_app_id");
    f.iosBundleId = designjson::textOrEmpty(json, "ios_bundle_id");
    return f;
}

Json FirebaseConfig::toJson() const {
    Json json = Json::object();
    json["android_package_name"] = androidPackageName;
    json["ios_app_id"] = iosAppId;
    json["ios_bundle_id"] = iosBundleId;
    return json;
}

}  // namespace vitrel::app::branding
