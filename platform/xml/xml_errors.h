#pragma once

#include "platform/core/exception.h"

namespace ombrexa {

// Failures of the XML document model: a text read or write on an element that holds more than one text node,
// a write through an empty handle, a document that cannot be bound.
class EXMLDocError : public Exception {
public:
    using Exception::Exception;
};

// A node asked for a binding interface that its class does not implement (a root of another tag or namespace).
class EIntfCastError : public Exception {
public:
    using Exception::Exception;
};

} // namespace ombrexa
