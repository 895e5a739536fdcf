#pragma once

#include <QString>
#include <exception>
#include <string>

namespace ombrexa {

// Root of the system's exceptions: a Portuguese message as the user sees it.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &Message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// A database statement or connection failed; the message is the driver's text.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// A value could not be converted (dates, numbers read from text).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A variant value that cannot become the type asked for (a null node value read as text).
class EVariantTypeCastError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a list's bounds.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// Files and folders.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

} // namespace ombrexa
