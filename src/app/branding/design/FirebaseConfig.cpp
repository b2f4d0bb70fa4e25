/*
 * Moves three text identifiers between a JSON object and the record, using the same keys in both
 * directions.
 */
#include "app/branding/design/FirebaseConfig.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;

FirebaseConfig FirebaseConfig::fromJson(const Json& json) {
    support::format::requireObject(json, "firebase_config");
    FirebaseConfig f;
    f.androidPackageName = support::format::readText(json, "android_package_name");
    f.iosAppId = support::format::readText(json, "ios_app_id");
    f.iosBundleId = support::format::readText(json, "ios_bundle_id");
    return f;
}

// All three keys are written even when their text is empty, so the output has the same shape for
// each record.
Json FirebaseConfig::toJson() const {
    Json json = Json::object();
    json["android_package_name"] = androidPackageName;
    json["ios_app_id"] = iosAppId;
    json["ios_bundle_id"] = iosBundleId;
    return json;
}

}  // namespace vitrel::app::branding
