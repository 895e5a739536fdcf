#include "platform/closed/vxfuncoesgerais01.h"

#include "platform/core/exception.h"

#include <QDateTime>
#include <QMap>

namespace ombrexa {

namespace {

struct Sessao {
    bool aberta = false;
    bool atualizada = false;
    TAplicacaoDLL aplicacao;
    TSQLConnection *conexao = nullptr;
};

QMap<int, Sessao> &Sessoes()
{
    static QMap<int, Sessao> sessoes;
    return sessoes;
}

} // namespace

void DLL_AtualizaTAplicacaoFuncoesGerais01(const TAplicacaoDLL &aplicacao, TSQLConnection *conexao, int sessao)
{
    Sessao &s = Sessoes()[sessao];
    s.aplicacao = aplicacao;
    s.conexao = conexao;
    s.atualizada = true;
}

bool DLL_InicializaFuncoesGerais01(const QString &versaoBD, int sessao)
{
    if (BibliotecaRecusada(QStringLiteral("VXFuncoesGerais01")) || !VersaoBancoAceita(versaoBD))
        return false;
    Sessoes()[sessao].aberta = true;
    return true;
}

QString DLL_VersaoFuncoesGerais01()
{
    return QStringLiteral("5.19.3.2");
}

void DLL_FinalizaFuncoesGerais01(int sessao)
{
    Sessoes().remove(sessao);
}

bool SessaoFuncoesGerais01Aberta(int sessao)
{
    return Sessoes().value(sessao).aberta;
}

void DLL_VerificaVersao(const QString &programa, const QString &versao, int sessao)
{
    const Sessao s = Sessoes().value(sessao);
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
