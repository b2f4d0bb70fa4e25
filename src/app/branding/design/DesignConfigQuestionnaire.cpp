#include "app/branding/design/DesignConfigQuestionnaire.h"

#include "app/branding/design/DesignJson.h"

namespace vitrel::app::branding {

using support::format::Json;

DesignConfigQuestionnaire DesignConfigQuestionnaire::fromJson(const Json& json) {
    designjson::requireObject(json, "questionnaire");
    DesignConfigQuestionnaire q;
    q.sex = designjson::optionalValue(json, "sex");
    q.email = designjson::optionalValue(json, "email");
    q.lastName = designjson::optionalValue(json, "last_name");
    q.birthDate = designjson::optionalValue(json, "birth_date");
    q.firstName = designjson::optionalValue(json, "first_name");
    return q;
}

Json DesignConfigQuestionnaire::toJson() const {
    Json json = Json::object();
    if (sex) json["sex"] = *sex;
    if (email) json["email"] = *email;
    if (lastName) json["last_name"] = *lastName;
    if (birthDate) json["birth_date"] = *birthDate;
    if (firstName) json["first_name"] = *firstName;
    return json;
}

}  // namespace vitrel::app::branding
