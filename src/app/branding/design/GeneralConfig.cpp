/*
 * Converts the general settings between JSON and a record in which most fields are plain texts.
 * The design configuration and the Firebase identifiers are read and written by their own classes,
 * with the key passed along when reading so that nested input is tied to its place. Plain texts
 * and the design configuration are written each time, while optional members appear only when they
 * hold a value.
 */
#include "app/branding/design/GeneralConfig.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;
namespace dj = support::format;

GeneralConfig GeneralConfig::fromJson(const Json& json) {
    dj::requireObject(json, "general_config");
    GeneralConfig g;
    g.title = dj::readText(json, "title");
    g.slug = dj::readText(json, "slug");
    g.icon = dj::readText(json, "icon");
    g.iconBackgroundColor = dj::readText(json, "icon_background_color");
    g.appstoreAppId = dj::readText(json, "appstore_app_id");
    g.googlePlayAppId = dj::readText(json, "google_play_app_id");
    g.appGalleryAppId = dj::readText(json, "app_gallery_app_id");
    g.intercomAppId = dj::readText(json, "intercom_app_id");
    g.intercomIosApiKey = dj::readText(json, "intercom_ios_api_key");
    g.intercomAndroidApiKey = dj::readText(json, "intercom_android_api_key");
    g.deepLinkSchema = dj::readText(json, "deep_link_schema");
    g.vendorVersion = dj::readText(json, "vendor_version");
    g.miniappAuthUrl = dj::readText(json, "miniapp_auth_url");
    // When "config" is not found, designConfig keeps its default-constructed state; reading goes
    // on without it.
    if (const Json* config = dj::findJson(json, "config"))
        g.designConfig = dj::readNested("config", [&] { return DesignConfig::fromJson(*config); });
    // The optional is filled only when the key is found, which lets toJson leave out
    // "firebase_config" instead of writing a record of empty texts.
    if (const Json* firebase = dj::findJson(json, "firebase_config"))
        g.firebaseConfig =
            dj::readNested("firebase_config", [&] { return FirebaseConfig::fromJson(*firebase); });
    // These three are optional, unlike the texts above, so the record can tell an absent value
    // from an empty one.
    g.googleServicesConfig = dj::readOptionalText(json, "google_services_config");
    g.googleServiceInfo = dj::readOptionalText(json, "google_service_info");
    g.agconnectServices = dj::readOptionalText(json, "agconnect_services");
    return g;
}

Json GeneralConfig::toJson() const {
    Json json = Json::object();
    json["title"] = title;
    json["slug"] = slug;
    json["icon"] = icon;
    json["icon_background_color"] = iconBackgroundColor;
    json["appstore_app_id"] = appstoreAppId;
    json["google_play_app_id"] = googlePlayAppId;
    json["app_gallery_app_id"] = appGalleryAppId;
    json["intercom_app_id"] = intercomAppId;
    json["intercom_ios_api_key"] = intercomIosApiKey;
    json["intercom_android_api_key"] = intercomAndroidApiKey;
    json["deep_link_schema"] = deepLinkSchema;
    json["vendor_version"] = vendorVersion;
    json["miniapp_auth_url"] = miniappAuthUrl;
    // Not conditional: a record read without "config" still writes the key, with whatever a
    // default DesignConfig produces.
    json["config"] = designConfig.toJson();
    if (firebaseConfig) json["firebase_config"] = firebaseConfig->toJson();
    // The test is for presence, not content: a held empty text is written as "", and an empty
    // optional writes no key.
    if (googleServicesConfig) json["google_services_config"] = *googleServicesConfig;
    if (googleServiceInfo) json["google_service_info"] = *googleServiceInfo;
    if (agconnectServices) json["agconnect_services"] = *agconnectServices;
    return json;
}

}  // namespace vitrel::app::branding
