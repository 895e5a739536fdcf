#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "docservices/connector/servicos_consulta.h"
#include "docservices/operations/documentos_dfe.h"
#include "platform/core/exception.h"
#include "platform/db/campo.h"
#include "platform/db/sql_dataset.h"

#include <QFile>
#include <QTextStream>
#include <optional>

namespace ombrexa {

namespace {

// The counter of one kind of document: GER_NUMERADOR row "ULTIMO_NSU" of the table that names the kind.
struct TContadorNsu {
    TSQLDataSet *sds;
    int empresa;
    int revenda;
    QString tabela;

    // The stored NSU, the row inserted with 0 when the pair has none yet.
    qint64 Le() const
    {
        if (const std::optional<qint64> guardado = Guardado())
            return *guardado;
        sds->Close();
        sds->SetCommandText(QStringLiteral("INSERT INTO GER_NUMERADOR   (EMPRESA, REVENDA, NUMERADOR, TABELA, "
                                           "PROXIMO_NUMERO)    VALUES(?, ?, 'ULTIMO_NSU', ?, 0)"));
        sds->Params().Clear();
        for (const QVariant &v : QVariantList{empresa, revenda, tabela})
            sds->Params().Add(QString(), v);
        sds->ExecSQL();
        sds->Params().Clear();
        return 0;
    }

    // Moves the stored NSU up to nsu; never down, and no statement when it is already there.
    void Avanca(qint64 nsu) const
    {
        const std::optional<qint64> guardado = Guardado();
        if (guardado && nsu <= *guardado)
            return;
        sds->Close();
        sds->SetCommandText(QStringLiteral("UPDATE GER_NUMERADOR    SET PROXIMO_NUMERO = ? WHERE NUMERADOR = "
                                           "'ULTIMO_NSU'    AND TABELA    = ?   AND EMPRESA = ?   AND REVENDA = ?"));
        sds->Params().Clear();
        for (const QVariant &v : QVariantList{nsu, tabela, empresa, revenda})
            sds->Params().Add(QString(), v);
        sds->ExecSQL();
        sds->Params().Clear();
    }

private:
    std::optional<qint64> Guardado() const
    {
        sds->Close();
        sds->SetCommandText(QStringLiteral("SELECT PROXIMO_NUMERO from GER_NUMERADOR WHERE NUMERADOR = 'ULTIMO_NSU'    "
                                           "AND TABELA    = ?   AND EMPRESA = ?   AND REVENDA = ?"));
        sds->Params().Clear();
        for (const QVariant &v : QVariantList{tabela, empresa, revenda})
            sds->Params().Add(QString(), v);
        sds->Open();
        std::optional<qint64> valor;
        if (!sds->IsEmpty())
            valor = sds->FieldByName(QStringLiteral("PROXIMO_NUMERO"))->AsLargeInt();
        sds->Close();
        sds->Params().Clear();
        return valor;
    }
};

bool MesmaRaizLigada(TSQLDataSet *sds, int empresa, int revenda)
{
    sds->Close();
    sds->SetCommandText(
        QStringLiteral("SELECT DOWNLOAD_RAIZ_CNPJ   FROM GER_REVENDA WHERE EMPRESA = ?   AND REVENDA = ?"));
    sds->Params().Clear();
    sds->Params().Add(QString(), empresa);
    sds->Params().Add(QString(), revenda);
    sds->Open();
    const bool ligada = !sds->IsEmpty() && sds->Fields(0)->AsString() == QLatin1String("S");
    sds->Close();
    sds->Params().Clear();
    return ligada;
}

// The test reply of the CT-e download: the file's lines joined with nothing between them.
QString LeRespostaTeste(const QString &caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo [%1]: %2").arg(caminho, arquivo.errorString()));
    QTextStream leitor(&arquivo);
    QString texto;
    while (!leitor.atEnd())
        texto += leitor.readLine();
    if (arquivo.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Não foi possível ler o arquivo [%1]: %2").arg(caminho, arquivo.errorString()));
    return texto;
}

// The arguments both service objects take from the settings object.
template <class Servico>
void PreencheServico(Servico &servico, const TAplicacao &apl, qint64 nsu)
{
    servico.SetultNSU(nsu);
    servico.SetVersao(QStringLiteral("1.00"));
    servico.SetCnpj(apl.CNPJ());
    servico.SetAmbiente(apl.NfeAmbiente());
    servico.SetCodigoUF(apl.NfeCodigoUf());
    servico.SetUrlWebService(apl.WsIntegracaoNfe());
    servico.SetSerialCertificado(apl.NfeCertificado());
    servico.SetPathCertificado(apl.PathCertificado());
    servico.SetPasswordCertificado(apl.PasswordCertificado());
    servico.SetTipoServico(apl.NfeTipoUtilizacao());
}

// One request through a service object; true for a "138", whose batch is to be imported.
template <class Servico>
bool Pede(Servico &servico, QString &status, QString &motivo)
{
    const bool achou = servico.Executa() && servico.Status() == QLatin1String("138");
    status = servico.Status();
    motivo = servico.Motivo();
    return achou;
}

// What a download knows before its request: the CNPJ of the filters, the branch's same-root option, the counter
// (inserted with 0 on the pair's first call) and the NSU to ask from. Errors here leave status and text alone.
struct TDownload {
    QString cnpj;
    bool mesmaRaiz;
    TContadorNsu contador;
    qint64 inicio;

    // The batch of a reply through its import, then the counter moved to the batch's last NSU.
    template <class Importa>
    void Conclui(const QString &resposta, Importa importa) const
    {
        qint64 nsu = 0;
        importa(resposta, nsu);
        contador.Avanca(nsu);
    }
};

TDownload IniciaDownload(const TAplicacao *apl, TSQLDataSet *aux, int empresa, int revenda, qint64 pNSU,
                         const QString &pCNPJ, const QString &tabela)
{
    if (!apl)
        throw Exception(QStringLiteral("Configurações da aplicação não informadas."));
    const QString cnpj = pCNPJ.isEmpty() ? apl->CNPJ() : pCNPJ;
    const bool mesmaRaiz = MesmaRaizLigada(aux, empresa, revenda);
    const TContadorNsu contador{aux, empresa, revenda, tabela};
    const qint64 guardado = contador.Le();
    return {cnpj, mesmaRaiz, contador, pNSU != 0 ? pNSU : guardado};
}

// Runs the request and the import; status and text reach the caller also when an error leaves them, and the
// dataset is closed in any case. No transaction: rows written before an error stay, and the counter, not moved,
// brings the same batch again, whose documents are then found by key.
template <class Passos>
void ExecutaDownload(TSQLDataSet *aux, QString &pStatus, QString &pMotivo, Passos passos)
{
    QString status;
    QString motivo;
    auto devolve = [&] {
        aux->Close();
        pStatus = status;
        pMotivo = motivo;
    };
    try {
        passos(status, motivo);
    } catch (...) {
        devolve();
        throw;
    }
    devolve();
}

} // namespace

bool TdmFuncoesGeraisServer::DocumentoDaRevenda(const QString &pCNPJ) const
{
    return !(m_apl && m_apl->DownloadDocCnpjRevenda() && pCNPJ != m_apl->CNPJ());
}

bool TdmFuncoesGeraisServer::DistribuicaoDFe(int pEmpresa, int pRevenda, qint64 pNSU,
                                             TMessageCallback *cbPfMensagem, QString &pStatus, QString &pMotivo,
                                             const QString &pCNPJ)
{
    TSQLDataSet *aux = SqlDataSet(QStringLiteral("sdsAux"));
    const TDownload d =
        IniciaDownload(m_apl, aux, pEmpresa, pRevenda, pNSU, pCNPJ, QStringLiteral("FAT_NFE_DOWNLOAD"));
    ExecutaDownload(aux, pStatus, pMotivo, [&](QString &status, QString &motivo) {
        TDistribuicaoDFe servico;
        PreencheServico(servico, *m_apl, d.inicio);
        servico.SeturlDistribuicaoDFe(m_apl->WsNfeDistribuicaoDFe());
        if (Pede(servico, status, motivo))
            d.Conclui(servico.XmlRetorno(), [&](const QString &resposta, qint64 &nsu) {
                ImportaXMLNFe(resposta, nsu, d.cnpj, d.mesmaRaiz, cbPfMensagem);
            });
    });
    return true;
}

bool TdmFuncoesGeraisServer::DistribuicaoCTe(int pEmpresa, int pRevenda, qint64 pNSU,
                                             TMessageCallback *cbPfMensagem, QString &pStatus, QString &pMotivo,
                                             const QString &pCNPJ)
{
    TSQLDataSet *aux = SqlDataSet(QStringLiteral("sdsAux"));
    const TDownload d =
        IniciaDownload(m_apl, aux, pEmpresa, pRevenda, pNSU, pCNPJ, QStringLiteral("FAT_CTE_DOWNLOAD"));
    ExecutaDownload(aux, pStatus, pMotivo, [&](QString &status, QString &motivo) {
        auto importa = [&](const QString &resposta, qint64 &nsu) {
            ImportaXMLCTe(resposta, nsu, d.cnpj, d.mesmaRaiz, cbPfMensagem);
        };
        const QString arquivoTeste = ArquivosTesteCTe().Resposta;
        if (!arquivoTeste.isEmpty() && QFile::exists(arquivoTeste)) {
            status = QStringLiteral("TESTE");
            motivo = QStringLiteral("Leitura de arquivo para testes realizada a partir do [%1]").arg(arquivoTeste);
            d.Conclui(LeRespostaTeste(arquivoTeste), importa);
            return;
        }
        TDistribuicaoCTe servico;
        PreencheServico(servico, *m_apl, d.inicio);
        servico.SeturlDistribuicaoCTe(m_apl->WsNfeDistribuicaoCTe());
        if (Pede(servico, status, motivo))
            d.Conclui(servico.XmlRetorno(), importa);
    });
    return true;
}

bool TdmFuncoesGerais::DistribuicaoDFe(int pEmpresa, int pRevenda, qint64 pNSU, QString &pStatus, QString &pMotivo,
                                       const QString &pCNPJ)
{
    return Servidor()->DistribuicaoDFe(pEmpresa, pRevenda, pNSU, cbMensagem, pStatus, pMotivo, pCNPJ);
}

bool TdmFuncoesGerais::DistribuicaoCTe(int pEmpresa, int pRevenda, qint64 pNSU, QString &pStatus, QString &pMotivo,
                                       const QString &pCNPJ)
{
    return Servidor()->DistribuicaoCTe(pEmpresa, pRevenda, pNSU, cbMensagem, pStatus, pMotivo, pCNPJ);
}

} // namespace ombrexa
