#include "app/branding/design/GeneralConfig.h"

#include "app/branding/design/DesignJson.h"

namespace vitrel::app::branding {

using support::format::Json;
namespace dj = designjson;

GeneralConfig GeneralConfig::fromJson(const Json& json) {
    dj::requireObject(json, "general_config");
    GeneralConfig g;
    g.title = dj::textOrEmpty(json, "title");
    g.slug = dj::textOrEmpty(json, "slug");
    g.icon = dj::textOrEmpty(json, "icon");
    g.iconBackgroundColor = dj::textOrEmpty(json, "icon_background_color");
    g.appstoreAppId = dj::textOrEmpty(json, "appstore_app_id");
    g.googlePlayAppId = dj::textOrEmpty(json, "google_play_app_id");
    g.appGalleryAppId = dj::textOrEmpty(json, "app_gallery_app_id");
    g.intercomAppId = dj::textOrEmpty(json, "intercom_app_id");
    g.intercomIosApiKey = dj::textOrEmpty(json, "intercom_ios_api_key");
    g.intercomAndroidApiKey = dj::textOrEmpty(json, "intercom_android_api_key");
    g.deepLinkSchema = dj::textOrEmpty(json, "deep_link_schema");
    g.vendorVersion = dj::textOrEmpty(json, "vendor_version");
    g.miniappAuthUrl = dj::textOrEmpty(json, "miniapp_auth_url");
    if (const Json* config = dj::find(json, "config"))
        g.designConfig = dj::nested("config", [&] { return DesignConfig::fromJson(*config); });
    if (const Json* firebase = dj::find(json, "firebase_config"))
        g.firebaseConfig = dj::nested("firebase_config", [&] { return FirebaseConfig::fromJson(*firebase); });
    g.googleServicesConfig = dj::optionalText(json, "google_services_config");
    g.googleServiceInfo = dj::optionalText(json, "google_service_info");
    g.agconnectServices = dj::optionalText(json, "agconnect_services");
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
    json["config"] = designConfig.toJson();
    if (firebaseConfig) json["firebase_config"] = firebaseConfig->toJson();
    if (googleServicesConfig) json["google_services_config"] = *googleServicesConfig;
    if (googleServiceInfo) json["google_service_info"] = *googleServiceInfo;
    if (agconnectServices) json["agconnect_services"] = *agconnectServices;
    return json;
}

}  // namespace vitrel::app::branding
