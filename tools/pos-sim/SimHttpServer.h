#pragma once
// Plain HTTP on Qt's server: hands every request to one routing function and writes its answer.

#include <QAbstractHttpServer>
#include <functional>

#include "pos-sim/SimHttp.h"

namespace vitrel::tools::possim {

class SimHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<SimResponse(const SimRequest&)>;

    explicit SimHttpServer(Handler handler, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Handler m_handler;
};

}  // namespace vitrel::tools::possim
