#pragma once
// Starting a coroutine that nobody awaits, without losing its failure: an exception that
// escapes it is logged as an unhandled error.

#include <string>

#include <QCoro/QCoroTask>

namespace vitrel::ui::shell {

void startDetached(QCoro::Task<> task, std::string what);

}  // namespace vitrel::ui::shell
