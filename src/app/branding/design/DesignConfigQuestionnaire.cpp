/*
 * Reads and writes five optional profile values that are kept as raw JSON, so their types are not
 * checked here.
 */
#include "app/branding/design/DesignConfigQuestionnaire.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;

DesignConfigQuestionnaire DesignConfigQuestionnaire::fromJson(const Json& json) {
    support::format::requireObject(json, "questionnaire");
    // A key other than the five below is not stored, so toJson cannot write it back.
    DesignConfigQuestionnaire q;
    q.sex = support::format::readOptionalValue(json, "sex");
    q.email = support::format::readOptionalValue(json, "email");
    q.lastName = support::format::readOptionalValue(json, "last_name");
    q.birthDate = support::format::readOptionalValue(json, "birth_date");
    q.firstName = support::format::readOptionalValue(json, "first_name");
    return q;
}

Json DesignConfigQuestionnaire::toJson() const {
    // Starting from an object, not a null value, makes a questionnaire without values come out as
    // {}.
    Json json = Json::object();
    if (sex) json["sex"] = *sex;
    if (email) json["email"] = *email;
    if (lastName) json["last_name"] = *lastName;
    if (birthDate) json["birth_date"] = *birthDate;
    if (firstName) json["first_name"] = *firstName;
    return json;
}

}  // namespace vitrel::app::branding
