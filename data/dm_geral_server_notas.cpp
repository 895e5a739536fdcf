// Invoice forms, series, invoice numbers and the issued NF-e folder of the
// general server twin.

#include "data/dm_geral_server.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/mensagem_callback.h"
#include "platform/closed/biblioteca_fechada.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_connection.h"

#include <QDir>

namespace ombrexa {

namespace {

// Prefixes the text with the mtError marker that the callback reads as the message type. With no
// callback the error is dropped, and only the caller's return value shows the failure.
void EnviaErro(TMessageCallback *cb, const QString &texto)
{
    if (cb)
        cb->Texto(QStringLiteral("mtError#$#") + texto);
}

// The model column of the branch for the first letter of the origin; empty for
// any other letter.
QString ColunaOrigem(const QString &POrigem)
{
    // Only the first character counts, and the match is case-sensitive. "Oficina" gives 'O' and so
    // MODELO_NFOFICINA, while "oficina" or an empty origin gives an empty column.
    const QChar letra = POrigem.isEmpty() ? QChar() : POrigem.at(0);
    if (letra == QLatin1Char('A') || letra == QLatin1Char('P'))
        return QStringLiteral("MODELO_NFPECAS");
    // F, L, O and S all pick the workshop model. The null check keeps an empty origin out of this
    // branch.
    if (QStringLiteral("FLOS").contains(letra) && !letra.isNull())
        return QStringLiteral("MODELO_NFOFICINA");
    if (letra == QLatin1Char('V'))
        return QStringLiteral("MODELO_NFVEICULOS");
    return QString();
}

} // namespace

int TdmGeralServer::BuscaFormularioNotas(const QString &PSaidaEntrada, const QString &POrigem,
                                         TMessageCallback *cbPfMensagem)
{
    // The three NF-e properties are cleared before any lookup. So every early return, and every
    // form without a header row, leaves them empty and false instead of holding a previous form's
    // values.
    SetbPbFormularioEhNFe(false);
    SetsPbSerieNFe(QString());
    SetsPbSerieNFeContingencia(QString());
    auto revenda =
        AbreConsultaConexao(QStringLiteral("SELECT MODELO_NFVEICULOS, MODELO_NFPECAS, MODELO_NFOFICINA, "
                                           "MODELO_NFENTRADA FROM GER_REVENDA WHERE EMPRESA = ? and REVENDA = ?"),
                            {m_apl->Empresa(), m_apl->Revenda()});
    if (revenda->IsEmpty()) {
        EnviaErro(cbPfMensagem,
                  QStringLiteral("[Erro 2050] A Revenda [%1] não possui formulário de nota fiscal cadastrado.")
                      .arg(m_apl->Revenda()));
        return -1;
    }
    int formulario = -1;
    const TField *entrada = revenda->FieldByName(QStringLiteral("MODELO_NFENTRADA"));
    // An entrance ("E") uses MODELO_NFENTRADA only when that column is filled. A null entrance
    // model falls back to the origin's column, and any other PSaidaEntrada value always goes by
    // the origin.
    if (PSaidaEntrada == QLatin1String("E") && !entrada->IsNull()) {
        formulario = entrada->AsInteger();
    } else {
        const QString coluna = ColunaOrigem(POrigem);
        if (!coluna.isEmpty())
            formulario = revenda->FieldByName(coluna)->AsInteger();
    }
    // When the origin letter matched no column, formulario is still -1 here and the form header is
    // looked up with that code. With no header row the properties stay as cleared above, and -1 is
    // returned.
    auto capa = AbreConsultaConexao(
        QStringLiteral(
            "SELECT NF_E, SERIE_CONTINGENCIA, SERIE FROM GER_FORMULARIO_CAPA WHERE EMPRESA = ? AND FORMULARIO = ?"),
        {m_apl->Empresa(), formulario});
    if (!capa->IsEmpty()) {
        // NF_E holds "S" for an electronic form; any other value leaves the flag false.
        SetbPbFormularioEhNFe(capa->FieldByName(QStringLiteral("NF_E"))->AsString() == QLatin1String("S"));
        SetsPbSerieNFe(capa->FieldByName(QStringLiteral("SERIE"))->AsString());
        SetsPbSerieNFeContingencia(capa->FieldByName(QStringLiteral("SERIE_CONTINGENCIA"))->AsString());
    }
    return formulario;
}

void TdmGeralServer::BuscaSerieNota(int CodFormulario, TMessageCallback *cbPfMensagem, QString &serie)
{
    // serie is emptied first. When the header is missing, the caller gets an empty series, and
    // error 2064 goes only to the callback.
    serie.clear();
    auto capa = AbreConsultaConexao(
        QStringLiteral("SELECT SERIE FROM GER_FORMULARIO_CAPA WHERE EMPRESA = ? and FORMULARIO = ?"),
        {m_apl->Empresa(), CodFormulario});
    if (!capa->IsEmpty()) {
        serie = capa->Fields(0)->AsString();
        return;
    }
    EnviaErro(cbPfMensagem, QStringLiteral("[Erro 2064] Não foi encontrada a séria da nota fiscal,\r\n código do "
                                           "formulário [%1], Empresa [%2], Revenda [%3]")
                                .arg(CodFormulario)
                                .arg(m_apl->Empresa())
                                .arg(m_apl->Revenda()));
}

int TdmGeralServer::BuscaNumeroNF(int PCodFormulario, const QString &PScan)
{
    // Prefers the connection module's connection when that module exists, and otherwise uses the
    // twin's own connection. Company and branch come from the application.
    TSQLConnection *conexao = dmConexao ? dmConexao->SQLConnection : m_conexao;
    return BuscaNumeroNF(*conexao, m_apl->Empresa(), m_apl->Revenda(), PCodFormulario, PScan);
}

int TdmGeralServer::BuscaNumeroNF(TSQLConnection &conexao, int Empresa, int Revenda, int PCodFormulario,
                                  const QString &PScan)
{
    // The counter name joins a prefix with the form code. PScan "S" with form 12 gives
    // NUMERO_NOTA_SCAN_12, and any other PScan gives NUMERO_NOTA_12, so scanned and normal notes
    // keep separate sequences per form.
    const QString numerador =
        (PScan == QLatin1String("S") ? QStringLiteral("NUMERO_NOTA_SCAN_") : QStringLiteral("NUMERO_NOTA_")) +
        QString::number(PCodFormulario);
    // Increment and read in one transaction, tried again on a conflict: two users
    // never share a number.
    return ProximoNumeroDLL(conexao, Empresa, Revenda, QStringLiteral("FAT_MOVIMENTO_CAPA"), numerador, 1);
}

bool TdmGeralServer::AchouDirNFe(QString &pPasta)
{
    pPasta.clear();
    auto revenda = AbreConsultaConexao(
        QStringLiteral("select USA_NFE, PASTA_NFE_EMITIDA from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
        {m_apl->Empresa(), m_apl->Revenda()});
    // Returns true, meaning nothing to warn about, when the branch row is missing or USA_NFE is
    // not "S". pPasta stays empty in both cases.
    if (revenda->IsEmpty() || revenda->Fields(0)->AsString() != QLatin1String("S"))
        return true;
    const QString pasta = revenda->Fields(1)->AsString();
    // Backslashes are turned into forward slashes before the check. An empty configured folder
    // makes QDir refer to the current directory, which exists, so it also counts as found.
    if (QDir(QDir::fromNativeSeparators(pasta)).exists())
        return true;
    // Only a branch that uses NF-e and whose folder is absent returns false, with pPasta holding
    // the configured text for the caller's message.
    pPasta = pasta;
    return false;
}

} // namespace ombrexa
