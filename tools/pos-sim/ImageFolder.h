#pragma once
// The image server: GET "/images/<name>" answers with the file of that name directly inside
// one folder. Names are plain file names; nothing outside the folder can be reached.

#include <QString>
#include <optional>

#include "pos-sim/SimHttp.h"

namespace vitrel::tools::possim {

class ImageFolder {
public:
    explicit ImageFolder(QString folder);

    const QString& folder() const { return m_folder; }
    std::optional<SimResponse> handle(const SimRequest& request) const;

    /// A name the server gives out: letters, digits, ".", "_" and "-", not starting with ".".
    static bool isServableName(const QString& name);

private:
    QString m_folder;
};

}  // namespace vitrel::tools::possim
