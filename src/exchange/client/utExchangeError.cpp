/*
 * Supplies the shared "unreadable answer" error, which pairs a fixed text for the clerk with the
 * operation's name and particulars, and logs errors without QString quoting.
 */
#include "utExchangeError.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcExchange, "qx.exchange")
}

EExchangeError EExchangeError::BadAnswerOf(const QString& operation, const QString& detail) {
    return EExchangeError(BadAnswer, QStringLiteral("数据交换服务的应答无法识别，请联系系统管理员。"),
                          QStringLiteral("%1: unreadable answer: %2").arg(operation, detail));
}

void LogExchangeError(const EExchangeError& error) {
    qCWarning(lcExchange).noquote() << error.Message() << '|' << error.Detail();
}
