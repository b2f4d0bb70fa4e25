/*
 * Turns the POS side's JSON into an AppContext and back. Text and ready-made trees share one
 * decoder: fromJsonText fills a per-thread tape and hands its root to fromValue, which builds the
 * whole object, nested order included, before anything is returned.
 */
#include "app/models/AppContext.h"

#include "support/format/JsonRead.h"
#include "support/format/JsonTape.h"
#include "support/format/OutsideJson.h"

namespace vitrel::app::models {

using namespace support::format;

AppContext AppContext::fromValue(JsonValueRef json) {
    requireObject(json, "");
    AppContext context;
    context.m_terminalId = readOptionalText(json, "terminalId");
    context.m_greetingText = readOptionalText(json, "greetingText");
    context.m_greetingLogoImage = readOptionalText(json, "greetingLogoImage");
    context.m_greetingPromoImages = readTextList(json, "greetingPromoImages");
    context.m_currentIikoScreen = readOptionalText(json, "currentIikoScreen");
    context.m_orderOpened = readOptionalBool(json, "orderOpened");
    // A wrong type deep inside the order throws from here, and the half-filled local context is
    // dropped with it.
    context.m_order = readOptionalObject(json, "order", &Order::fromValue);
    return context;
}

AppContext AppContext::fromJsonText(std::string_view text) {
    // Read straight from the text: no Json tree is built, and money keeps the digits it was
    // written with. The tape's storage is reused from one message to the next.
    thread_local JsonTape tape;
    parseOutsideJson(text, tape);
    // Clears the tape on return and also when fromValue throws. The result holds its own strings,
    // so emptying the tape afterwards leaves it intact.
    struct Release {
        ~Release() { tape.clear(); }
    } release;
    return fromValue(tape.root());
}

Json AppContext::toJson() const {
    Json json = Json::object();
    if (m_terminalId) json["terminalId"] = *m_terminalId;
    if (m_greetingText) json["greetingText"] = *m_greetingText;
    if (m_greetingLogoImage) json["greetingLogoImage"] = *m_greetingLogoImage;
    // Written even when empty, as [], while an absent optional leaves its key out.
    json["greetingPromoImages"] = m_greetingPromoImages;
    if (m_currentIikoScreen) json["currentIikoScreen"] = *m_currentIikoScreen;
    if (m_orderOpened) json["orderOpened"] = *m_orderOpened;
    if (m_order) json["order"] = m_order->toJson();
    return json;
}

}  // namespace vitrel::app::models
