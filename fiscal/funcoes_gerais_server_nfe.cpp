// The NF-e service settings of a branch and the saved replies of accepted events.

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "fiscal/regras_funcoes_gerais_server.h"
#include "platform/db/client_dataset.h"
#include "util/cp1252.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

namespace ombrexa {

namespace {

// The reply texts carry their own declaration; one that names a single-byte code page is written in the system's
// code page, anything else (UTF-8, or no declaration, which means UTF-8) as UTF-8, so the file reads back as the
// XML it claims to be.
QByteArray BytesDoXml(const QString &xml)
{
    static const QRegularExpression declaracao(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = declaracao.match(xml);
    const QString codificacao = m.hasMatch() ? m.captured(1).toLower() : QString();
    if (codificacao == QLatin1String("windows-1252") || codificacao == QLatin1String("iso-8859-1") ||
        codificacao == QLatin1String("cp1252"))
        return CodificaCp1252(xml);
    return xml.toUtf8();
}

// A name or suffix that would leave the folder (a separator or "..") is refused.
bool ParteDeNomeSegura(const QString &parte)
{
    return !parte.contains(QLatin1Char('/')) && !parte.contains(QLatin1Char('\\')) &&
           !parte.contains(QLatin1String("..")) && !parte.contains(QChar(0));
}

} // namespace

QString TRegrasFuncoesGeraisServer::TipoAutorizadorNFe(TdmFuncoesGeraisServer & /*dm*/, int pEmpresa, int pRevenda)
{
    auto cds = AbreConsultaConexao(QStringLiteral("select WEB.TIPO_AUTORIZADO from GER_REVENDA REV, "
                                                  "GER_NFE_WEBSERVICE WEB where REV.EMPRESA = ? and REV.REVENDA = ? "
                                                  "and REV.NFE_UF_NORMAL = WEB.WS_UF"),
                                   {pEmpresa, pRevenda});
    if (!cds->IsEmpty() && cds->Fields(0)->AsString().trimmed() == QLatin1String("SV"))
        return QStringLiteral("90");
    return QString();
}

void TRegrasFuncoesGeraisServer::BuscaUrlsEventoNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda)
{
    auto cds = AbreConsultaConexao(
        QStringLiteral("select WEB.PRO_NFECANCELAMENTO, WEB.HOM_NFECANCELAMENTO, WEB.PRO_NFEEVENTO, "
                       "WEB.HOM_NFEEVENTO from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB where REV.EMPRESA = ? and "
                       "REV.REVENDA = ? and REV.NFE_UF_CONTINGENCIA = WEB.WS_UF"),
        {pEmpresa, pRevenda});
    TAplicacao *apl = dm.Aplicacao();
    // Without a row the fields read empty, as the settings would after a row of empty addresses.
    const bool producao = apl->NfeAmbiente() == 1;
    const auto campo = [&cds](const char *nome) {
        return cds->IsEmpty() ? QString() : cds->FieldByName(QString::fromLatin1(nome))->AsString();
    };
    apl->SetWsNfeCancelamento(campo(producao ? "PRO_NFECANCELAMENTO" : "HOM_NFECANCELAMENTO"));
    apl->SetWsNfeEvento(campo(producao ? "PRO_NFEEVENTO" : "HOM_NFEEVENTO"));
}

void TRegrasFuncoesGeraisServer::GravaArquivoXML(TdmFuncoesGeraisServer &dm, const QString &pPasta,
                                                 const QString &pNome, const QString &pXml, const QString &pSufixo)
{
    const QString pasta = QDir::fromNativeSeparators(pPasta.trimmed());
    QString falha;
    if (pasta.isEmpty() || pNome.isEmpty() || !ParteDeNomeSegura(pNome) || !ParteDeNomeSegura(pSufixo)) {
        falha = QStringLiteral("Nome de arquivo inválido.");
    } else if (!QDir().mkpath(pasta)) {
        falha = QStringLiteral("Não foi possível criar a pasta.");
    } else {
        // Written under a temporary name and renamed: a failure never leaves half a reply behind.
        QSaveFile arquivo(QDir(pasta).filePath(pNome + QLatin1Char('-') + pSufixo + QStringLiteral(".xml")));
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(BytesDoXml(pXml)) < 0 || !arquivo.commit())
            falha = arquivo.errorString();
    }
    if (falha.isEmpty())
        return;
    // The caller's result stands; the lost reply is recorded where the support staff look for it.
    try {
        TAplicacao *apl = dm.Aplicacao();
        if (dmFuncoesGerais)
            dmFuncoesGerais->GravaLogErro(
                apl->Usuario(), QStringLiteral("udmFuncoesGeraisServer"), falha, QString(),
                QStringLiteral("Não foi possível gravar o XML de retorno %1-%2.xml na pasta %3.")
                    .arg(pNome, pSufixo, pPasta),
                apl->Empresa(), apl->Revenda(), QStringLiteral("N"));
    } catch (...) {
        // Never raises: the reply was the caller's to keep, the log row only a courtesy.
    }
}

} // namespace ombrexa
