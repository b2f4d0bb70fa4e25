#pragma once
// Shared by the staff-dialog tests: the link services over a fake backend on 127.0.0.1, the UI
// registry entries, the main navigator's view with a plain home page as its first route, and
// lookups of the dialogs' models on the stack.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <map>
#include <memory>

#include "UiTestSupport.h"
#include "app/models/backend/RootPayload.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "support/format/Json.h"
#include "testsupport/FakeBackend.h"
#include "testsupport/LinkTestSupport.h"
#include "testsupport/SourcePaths.h"

namespace dialogtest {

using namespace vitrel;
using support::format::Json;
using testsupport::Answer;
using testsupport::SeenRequest;
using ui::shell::ToolsNavigator;

inline constexpr const char* kTokenPath = "/realms/master/protocol/openid-connect/token";
/// The code the fake payloads service knows.
inline constexpr const char* kKnownCode = "K7M2Q9";

inline Json fixture(const std::string& name) {
    return Json::parse(vitrel::testsupport::fixtureText(std::string("link/") + name + ".json"));
}

/// Types the text into the window's focused item, one key per character (ASCII).
inline void typeText(QWindow* window, const QString& text) {
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
}

/// The fake backend's answers by kind of request, each with its own status and delay.
struct Backend {
    struct Reply {
        /// 0: the connection is closed without an answer.
        int status = 200;
        int delayMs = 0;
    };
    vitrel::testsupport::FakeBackend server;
    std::map<std::string, Reply> replies;  ///< "token", "payload", "connect", "tasks"

    Backend() {
        server.handler = [this](const SeenRequest& r) {
            const std::string kind = kindOf(r.path);
            const Reply reply = replies.count(kind) ? replies.at(kind) : Reply{};
            Answer answer;
            if (kind == "payload" && !r.path.endsWith(kKnownCode)) {
                answer = Answer::json(R"({"message":"not found"})", 404);
            } else if (reply.status == 0) {
                answer = Answer::dropped();
            } else if (reply.status != 200) {
                answer = Answer::json(R"({"message":"backend failure"})", reply.status);
            } else {
                const char* file = kind == "token"     ? "auth_data"
                                   : kind == "payload" ? "root_payload"
                                   : kind == "connect" ? "connect_response"
                                                       : "task_response";
                answer = Answer::json(fixture(file).dump());
            }
            answer.delayMs = reply.delayMs;
            return answer;
        };
    }

    static std::string kindOf(const QByteArray& path) {
        if (path == kTokenPath) return "token";
        if (path.startsWith("/api/v1/payload/")) return "payload";
        if (path.endsWith("/connect")) return "connect";
        return "tasks";
    }

    std::size_t count(const std::string& kind) const {
        std::size_t n = 0;
        for (const auto& r : server.requests)
            if (kindOf(r.path) == kind) ++n;
        return n;
    }
};

/// Backend, link services, UI registry entries and the navigator's view with a home page.
class DialogFixture {
public:
    explicit DialogFixture(QSize size = {1024, 768}) {
        link = std::make_unique<linktest::LinkEnvironment>(backend.server.baseUrl());
        ui = std::make_unique<uitest::UiEnvironment>();
        link->get<app::services::ServiceTerminals>()->init();
        navigator()->setMounted(true);
        const QString home = m_dir.filePath(QStringLiteral("Home.qml"));
        QFile file(home);
        if (file.open(QIODevice::WriteOnly))
            file.write("import QtQuick\nRectangle { color: \"#8a8f98\" }\n");
        file.close();
        navigator()->pushPage(QUrl::fromLocalFile(home), {}, QStringLiteral("home"));
        view = ui->view(QStringLiteral("shell/NavigatorView.qml"), size);
        // Keyboard focus needs the active window.
        if (view) {
            view->requestActivate();
            if (!QTest::qWaitForWindowActive(view.get()))
                qWarning("the dialog view did not become active: typed keys will go nowhere");
        }
    }
    ~DialogFixture() {
        view.reset();
        ui.reset();
        link.reset();
    }

    std::shared_ptr<ToolsNavigator> navigator() const { return ui->navigator(); }
    QQuickItem* root() const { return view->rootObject(); }

    /// The "model" property of the topmost route's content (dialogs made from C++).
    template <class T>
    T* topModel() const {
        return uitest::topModel<T>(*navigator());
    }

    void pair() {
        link->get<app::services::ServicePayloads>()->setData(
            app::models::RootPayload::fromJson(fixture("root_payload")));
    }

    Backend backend;
    std::unique_ptr<linktest::LinkEnvironment> link;
    std::unique_ptr<uitest::UiEnvironment> ui;
    std::unique_ptr<QQuickView> view;

private:
    QTemporaryDir m_dir;
};

}  // namespace dialogtest
