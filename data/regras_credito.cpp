/*
 * Keeps the installed credit rules behind one file-level pointer and supplies the text helpers the
 * rule checks share. InstalaRegrasCredito stores the pointer without taking ownership.
 * RegrasCredito hands it out, or raises while none is installed. LinhasParcelas and DiasParcela
 * split the instalment text and read each line's days.
 */
#include "data/regras_credito.h"

#include "platform/core/exception.h"

#include <QRegularExpression>

namespace ombrexa {

namespace {
IRegrasCredito *g_regras = nullptr;
}

QString CondicaoVendaVeiculo()
{
    return QStringLiteral("exists (select 1 from FAT_MOVIMENTO_CAPA FMC join CAC_CONTATO CC on CC.EMPRESA = FMC.EMPRESA "
                          "and CC.REVENDA = FMC.REVENDA and CC.CONTATO = FMC.CONTATO where FMC.EMPRESA = FTI.EMPRESA "
                          "and FMC.REVENDA = FTI.REVENDA and FMC.OPERACAO = FTI.OPERACAO and CC.ORIGEM = 'V')");
}

QStringList LinhasParcelas(const QString &pParcelas)
{
    QStringList linhas;
    // CRLF is listed first so a Windows line break splits once; any empty or blank piece is
    // dropped anyway.
    for (const QString &l : pParcelas.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        if (!l.trimmed().isEmpty())
            linhas << l;
    return linhas;
}

int DiasParcela(const QString &linha)
{
    const int sep = linha.indexOf(QStringLiteral("||"));
    bool ok = false;
    // A line without "||" is read whole. For example, " 30 || 150.00" and "30" both give 30, while
    // "abc||1" raises.
    const int dias = (sep < 0 ? linha : linha.left(sep)).trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Parcela inválida: '%1' não começa por um número de dias.").arg(linha));
    return dias;
}

void InstalaRegrasCredito(IRegrasCredito *regras)
{
    // Passing nullptr uninstalls, so later RegrasCredito calls raise again.
    g_regras = regras;
}

IRegrasCredito &RegrasCredito()
{
    if (!g_regras)
        throw Exception(QStringLiteral("Regras de crédito não instaladas."));
    return *g_regras;
}

} // namespace ombrexa
