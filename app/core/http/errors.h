#pragma once
// Failures of server calls. `ApiException` carries a message ready to show; every other
// failure derives from `ClientError` and is shown with the generic text.

#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>

#include <stdexcept>

namespace zorvane {

// Field key (as in the request body) to its first message, in the server's order.
using FieldErrors = QList<QPair<QString, QString>>;

class ApiException : public std::exception {
public:
    // `firstMessages`: the first message of each field where `fieldErrors` keeps a field's
    // whole list as text (file exports); none where they are the first messages already.
    explicit ApiException(QString message, FieldErrors fieldErrors = {}, FieldErrors firstMessages = {});

    const QString& message() const { return message_; }
    const FieldErrors& fieldErrors() const { return fieldErrors_; }
    // The first message of each field, whichever way `fieldErrors` keeps them.
    const FieldErrors& firstFieldErrors() const { return firstMessages_.isEmpty() ? fieldErrors_ : firstMessages_; }
    // The message of one field, "" when it has none.
    QString fieldError(const QString& key) const;
    const char* what() const noexcept override { return what_.c_str(); }
    // The HTTP status of the server's refusal; 0 when no server answered with one.
    int status() const { return status_; }
    void setStatus(int status) { status_ = status; }
    // The server answered that the record asked for does not exist (any more).
    bool isNotFound() const { return status_ == 404; }
    // A save went out and no readable answer came back (no answer in time, a connection
    // broken after sending, a gateway's 502 or 504, an answer that is not the school's JSON):
    // the school may or may not have booked it, and offering the same save again could book
    // it twice.
    bool outcomeUnknown() const { return outcomeUnknown_; }
    void setOutcomeUnknown(bool unknown) { outcomeUnknown_ = unknown; }

private:
    QString message_;
    FieldErrors fieldErrors_;
    FieldErrors firstMessages_;
    std::string what_;
    int status_ = 0;
    bool outcomeUnknown_ = false;
};

// The failure of a save whose outcome is unknown, with its message.
ApiException outcomeUnknown(const QString& message, int status = 0);

// An answer that cannot be read as what was asked for: not JSON, not decodable, or not of the
// expected shape.
inline const QString kUnexpectedAnswer = QStringLiteral("The school server sent an unexpected answer.");
// The same of an answer to a save: the school may or may not have booked it.
inline const QString kUnexpectedSaveAnswer = QStringLiteral(
    "The school server sent an unexpected answer: it may or may not have been saved. "
    "Reload and check before saving again.");

// The generic text for failures that are not an ApiException.
inline const QString kGenericFailure = QStringLiteral("Something went wrong. Please try again.");

class ClientError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The transport failed (no connection, reset, TLS, early close) or the time ran out, and the
// call passes that on untranslated.
class TransportError : public ClientError {
public:
    TransportError(QNetworkReply::NetworkError code, const QString& text, bool timedOut = false);
    QNetworkReply::NetworkError code() const { return code_; }
    bool timedOut() const { return timedOut_; }

private:
    QNetworkReply::NetworkError code_;
    bool timedOut_;
};

// Reply bytes that are not valid in their declared charset, or a malformed Content-Type.
class DecodeError : public ClientError {
public:
    using ClientError::ClientError;
};

// An address the HTTP client cannot use (no host, unsupported scheme) or, where a call
// passes it on, one that is not a valid URI.
class AddressError : public ClientError {
public:
    using ClientError::ClientError;
};

// The generic failure text for any exception: the ApiException's message, else kGenericFailure.
QString failureText(const std::exception& error);

}  // namespace zorvane
