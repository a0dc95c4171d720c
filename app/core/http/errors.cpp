/*
 * Builds the exceptions that calls to the server throw and turns a caught one into text for the
 * user: an ApiException shows its own message, anything else a generic one.
 */
#include "core/http/errors.h"

namespace zorvane {

ApiException::ApiException(QString message, FieldErrors fieldErrors, FieldErrors firstMessages)
    : message_(std::move(message)),
      fieldErrors_(std::move(fieldErrors)),
      firstMessages_(std::move(firstMessages)),
      what_(message_.toStdString())
{
}

// The first entry with the key wins; a null string means there is none.
QString ApiException::fieldError(const QString& key) const
{
    for (const auto& [k, v] : fieldErrors_)
        if (k == key)
            return v;
    return {};
}

ApiException outcomeUnknown(const QString& message, int status)
{
    ApiException failure(message);
    failure.setStatus(status);
    failure.setOutcomeUnknown(true);
    return failure;
}

TransportError::TransportError(QNetworkReply::NetworkError code, const QString& text, bool timedOut)
    : ClientError(text.toStdString()), code_(code), timedOut_(timedOut)
{
}

QString failureText(const std::exception& error)
{
    if (auto* api = dynamic_cast<const ApiException*>(&error))
        return api->message();
    return kGenericFailure;
}

}  // namespace zorvane
