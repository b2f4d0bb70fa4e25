#pragma once
// One dish picture as the image cache hands it out.

#include <QByteArray>
#include <string>

namespace vitrel::app::services {

struct DishImageFile {
    std::string url;
    QByteArray bytes;
    bool fromCache = false;
};

}  // namespace vitrel::app::services
