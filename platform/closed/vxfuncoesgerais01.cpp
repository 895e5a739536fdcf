#include "platform/closed/vxfuncoesgerais01.h"

#include "platform/closed/sessoes_dll.h"

#include "platform/core/exception.h"

#include <QDateTime>

namespace ombrexa {

namespace {

SessoesDLL &Sessoes()
{
    static SessoesDLL sessoes(QStringLiteral("VXFuncoesGerais01"));
    return sessoes;
}

} // namespace

void DLL_AtualizaTAplicacaoFuncoesGerais01(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao)
{
    Sessoes().Atualiza(aplicacao, conexao, sessao);
}

bool DLL_InicializaFuncoesGerais01(const QString &versaoBD, int sessao)
{
    return Sessoes().Inicializa(versaoBD, sessao);
}

QString DLL_VersaoFuncoesGerais01()
{
    return QStringLiteral("5.19.3.2");
}

void DLL_FinalizaFuncoesGerais01(int sessao)
{
    Sessoes().Finaliza(sessao);
}

bool SessaoFuncoesGerais01Aberta(int sessao)
{
    return Sessoes().Aberta(sessao);
}

void DLL_VerificaVersao(const QString &programa, const QString &versao, int sessao)
{
    const SessaoDLL s = Sessoes().Sessao(sessao);
    if (!s.aberta || !s.atualizada)
        throw Exception(QStringLiteral("VXFuncoesGerais01: sessão %1 não inicializada.").arg(sessao));
    const QDateTime carimbo = QDateTime::fromString(versao.trimmed(), QStringLiteral("dd/MM/yyyy - HH:mm"));
    if (!carimbo.isValid())
        throw Exception(QStringLiteral("Versão do programa %1 inválida: \"%2\".").arg(programa, versao));
    if (BibliotecaRecusada(QStringLiteral("VerificaVersao")))
        throw Exception(QStringLiteral("A versão %1 do programa %2 não é aceita por este banco de dados.")
                            .arg(versao, programa));
}

} // namespace ombrexa
