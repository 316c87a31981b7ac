#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the program. Lower layers throw it with a text that
// can be shown to the user as it stands; commands catch it at their boundary.
class EQxError : public std::runtime_error {
public:
    explicit EQxError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};
