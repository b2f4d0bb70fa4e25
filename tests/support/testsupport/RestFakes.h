#pragma once
// What the REST tests share: a time limit for their requests, and the shared test support's log
// capture and recording fakes of the failure reporter and the pipeline's UI interfaces.

#include <chrono>

#include <QCoro/QCoroTask>

#include "testsupport/LogCapture.h"
#include "testsupport/RecordingFailureReporter.h"
#include "testsupport/RecordingRestUi.h"
#include "testsupport/RunTask.h"

namespace resttest {

using namespace vitrel::support;

/// A request of these tests answers within five seconds.
template <class T>
T run(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    return vitrel::testsupport::run(std::move(task), limit);
}

using vitrel::testsupport::LogCapture;
using vitrel::testsupport::RecordingAlertPresenter;
using vitrel::testsupport::RecordingFailureReporter;
using vitrel::testsupport::RecordingProgressHost;
using vitrel::testsupport::RecordingToaster;
using vitrel::testsupport::spin;

}  // namespace resttest
