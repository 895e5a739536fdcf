#pragma once

#include "nfe/nfe_serializer.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/texto_xml.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// One fuzz input: the file's bytes as the update task takes them, decoded as text and read into a fresh note, then
// the item descriptions the task writes afterwards. A false answer is fine; only a crash, a leak or a hang is a finding.
inline void FuzzLeitorNFe(const uint8_t *data, size_t size)
{
    using namespace ombrexa;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    TNotaFiscalEletronica nota;
    QString erro;
    const bool lida = CarregaNotaDoXML(DecodificaTextoXML(bytes), nota, erro);
    if (!lida && erro.isEmpty())
        __builtin_trap(); // a refused document must always say why
    if (lida) {
        for (int i = 0; i < nota.Produtos()->Count(); ++i)
            (void)nota.Produtos()->Items(i)->xProd();
    }
}
