#pragma once

#include "util/json/json_object.h"

#include <cstddef>
#include <cstdint>

// One fuzz input: the bytes as UTF-16 text through both parser modes, the path accessors and the writer.
inline void FuzzJsonParser(const uint8_t *data, size_t size)
{
    using namespace ombrexa;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const bool strict : {false, true}) {
        const IJsonObject value = TJsonObject::ParseString(text, strict, !strict);
        if (!value)
            continue;
        const QString written = value->AsJSon(false, true);
        // What the writer produced must read back.
        if (!TJsonObject::ParseString(written, false, false) && value->GetDataType() != stDouble)
            __builtin_trap();
        value->AsJSon(true, false);
    }
    IJsonObject doc = TJsonObject::ParseString(QStringLiteral("{a:{b:[1,2,{c:3}]},d:'x'}"), false);
    doc->GetO(text);
    doc->PutS(text, QStringLiteral("v"));
    doc->ForcePath(text);
    doc->Delete(text);
    doc->AsJSon();
}
